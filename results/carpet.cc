// A carpet plot's grid as CSV and as the classic plot: the property against
// the fraction of ±45° plies, one line per fraction of 0° plies, each line
// labelled at its right end, thin lines of constant 90° fraction between
// them. Plain SVG 1.1, text as text.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "results/markup.h"
#include "results/design.h"
#include "results/format.h"
#include "results/svg_parts.h"

namespace torvisk::results {

namespace {

std::string seventeen(double value) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

using svg::px;

// The unit the axis shows values in: the stress unit, or a thousand or a
// million or a billion of it, so tick labels stay short.
struct Scale {
  double divisor = 1;
  std::string unit;
};

Scale axis_scale(const CarpetDocument& doc, double largest) {
  if (doc.options.property == design::CarpetProperty::nuxy) return {1, ""};
  const std::string& u = doc.stress_unit;
  // Strengths read in MPa (ksi), moduli in GPa (Msi).
  if (doc.options.property == design::CarpetProperty::FPF) {
    if (u == "Pa" && largest >= 1e6) return {1e6, "MPa"};
    if (u == "psi" && largest >= 1e3) return {1e3, "ksi"};
    return {1, u};
  }
  if (u == "Pa") {
    if (largest >= 1e9) return {1e9, "GPa"};
    if (largest >= 1e6) return {1e6, "MPa"};
  } else if (u == "MPa") {
    if (largest >= 1e3) return {1e3, "GPa"};
  } else if (u == "psi") {
    if (largest >= 1e6) return {1e6, "Msi"};
    if (largest >= 1e3) return {1e3, "ksi"};
  }
  return {1, u};
}

// Round steps of 1, 2 or 5 times a power of ten over [0, high].
struct Ticks {
  double step = 1;
  int count = 2;
};
Ticks ticks(double low, double high) {
  const double rough = (high - low) / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10 * power;
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= rough * (1 - 1e-9)) {
      step = m * power;
      break;
    }
  return {step, static_cast<int>(std::ceil(high / step - 1e-9)) + 1};
}

std::string tick_label(double v, double step) {
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(v) < step * 1e-9 ? 0.0 : v);
  return buffer;
}

const char* property_title(design::CarpetProperty p, bool compression) {
  switch (p) {
    case design::CarpetProperty::Ex: return "Ex, the in-plane modulus along x";
    case design::CarpetProperty::Ey: return "Ey, the in-plane modulus across";
    case design::CarpetProperty::Gxy: return "Gxy, the in-plane shear modulus";
    case design::CarpetProperty::nuxy: return "νxy, the in-plane Poisson ratio";
    case design::CarpetProperty::FPF:
      return compression ? "first-ply failure stress under −Nx/h" : "first-ply failure stress under Nx/h";
  }
  return "?";
}

}  // namespace

void write_carpet_csv(std::ostream& out, const CarpetDocument& doc) {
  out << "f0,f45,f90,property,value\n";
  const char* property = design::name(doc.options.property);
  for (const design::CarpetPoint& p : doc.points)
    out << p.f0 << ',' << p.f45 << ',' << p.f90 << ',' << property << ','
        << (p.value ? seventeen(*p.value) : "") << '\n';
}

void write_carpet_svg(std::ostream& out, const CarpetDocument& doc) {
  constexpr double kWidth = 760, kHeight = 560;
  constexpr double kLeft = 80, kRight = 110, kTop = 60, kBottom = 60;
  const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;

  double high = 0, low = 0;
  for (const design::CarpetPoint& p : doc.points)
    if (p.value) high = std::max(high, *p.value), low = std::min(low, *p.value);
  const Scale scale = axis_scale(doc, std::max(std::fabs(high), std::fabs(low)));
  const double top_value = high / scale.divisor, bottom_value = low / scale.divisor;
  const Ticks t = ticks(bottom_value, top_value > bottom_value ? top_value : bottom_value + 1);
  const double y_low = std::floor(bottom_value / t.step + 1e-9) * t.step;
  const double y_high = y_low + (t.count - 1) * t.step >= top_value
                            ? y_low + (t.count - 1) * t.step
                            : y_low + t.count * t.step;
  auto x_of = [&](int f45) { return kLeft + plot_w * f45 / 100.0; };
  auto y_of = [&](double v) {
    return kTop + plot_h * (1 - (v / scale.divisor - y_low) / (y_high - y_low));
  };

  const bool fpf = doc.options.property == design::CarpetProperty::FPF;
  std::string title = doc.material + ": " + property_title(doc.options.property, doc.options.compression);
  if (fpf) title += std::string(" (") + mech::title(doc.options.criterion) + ")";
  const std::string y_title = std::string(design::name(doc.options.property)) +
                              (scale.unit.empty() ? "" : " (" + scale.unit + ")");

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << px(kWidth)
      << "\" height=\"" << px(kHeight) << "\" viewBox=\"0 0 " << px(kWidth) << " " << px(kHeight)
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  out << "<text class=\"title\" x=\"" << px(kWidth / 2) << "\" y=\"28\" text-anchor=\"middle\" font-size=\"15\">"
      << xml_escaped(title) << "</text>\n";  // the material's name may hold & or <
  out << "<text class=\"subtitle\" x=\"" << px(kWidth / 2)
      << "\" y=\"46\" text-anchor=\"middle\">[0/±45/90] laminates: f0 % at 0°, f45 % at ±45°, f90 % at 90°</text>\n";

  // Grid and axes.
  for (int k = 0; k < t.count + 1; ++k) {
    const double v = y_low + k * t.step;
    if (v > y_high + t.step * 1e-9) break;
    const double y = kTop + plot_h * (1 - (v - y_low) / (y_high - y_low));
    out << "<line class=\"ytick\" x1=\"" << px(kLeft) << "\" y1=\"" << px(y) << "\" x2=\""
        << px(kLeft + plot_w) << "\" y2=\"" << px(y) << "\" stroke=\"#dddddd\"/>\n";
    out << "<text x=\"" << px(kLeft - 6) << "\" y=\"" << px(y + 4) << "\" text-anchor=\"end\">"
        << tick_label(v, t.step) << "</text>\n";
  }
  for (int f45 = 0; f45 <= 100; f45 += 10) {
    const double x = x_of(f45);
    out << "<line class=\"xtick\" x1=\"" << px(x) << "\" y1=\"" << px(kTop + plot_h) << "\" x2=\"" << px(x)
        << "\" y2=\"" << px(kTop + plot_h + 5) << "\" stroke=\"black\"/>\n";
    out << "<text x=\"" << px(x) << "\" y=\"" << px(kTop + plot_h + 19) << "\" text-anchor=\"middle\">" << f45
        << "</text>\n";
  }
  out << "<rect class=\"frame\" x=\"" << px(kLeft) << "\" y=\"" << px(kTop) << "\" width=\"" << px(plot_w)
      << "\" height=\"" << px(plot_h) << "\" fill=\"none\" stroke=\"black\"/>\n";
  out << "<text class=\"xtitle\" x=\"" << px(kLeft + plot_w / 2) << "\" y=\"" << px(kHeight - 18)
      << "\" text-anchor=\"middle\">f45, percent of ±45° plies</text>\n";
  out << "<text class=\"ytitle\" transform=\"translate(22 " << px(kTop + plot_h / 2)
      << ") rotate(-90)\" text-anchor=\"middle\">" << y_title << "</text>\n";

  // The lines: constant f90 thin and grey, constant f0 bold and labelled.
  std::map<int, std::vector<const design::CarpetPoint*>> by_f0, by_f90;
  for (const design::CarpetPoint& p : doc.points) {
    if (!p.value) continue;
    by_f0[p.f0].push_back(&p);
    by_f90[p.f90].push_back(&p);
  }
  auto polyline = [&](const std::vector<const design::CarpetPoint*>& line, const char* cls,
                      const char* stroke, double width) {
    if (line.size() < 2) return;
    std::vector<const design::CarpetPoint*> sorted = line;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto* a, const auto* b) { return a->f45 < b->f45; });
    out << "<polyline class=\"" << cls << "\" fill=\"none\" stroke=\"" << stroke << "\" stroke-width=\""
        << px(width) << "\" points=\"";
    for (std::size_t k = 0; k < sorted.size(); ++k)
      out << (k ? " " : "") << px(x_of(sorted[k]->f45)) << "," << px(y_of(*sorted[k]->value));
    out << "\"/>\n";
  };
  for (const auto& [f90, line] : by_f90) polyline(line, "f90", "#9a9a9a", 0.8);
  for (const auto& [f0, line] : by_f0) {
    polyline(line, "f0", "#1f4e9c", 1.8);
    for (const design::CarpetPoint* p : line)
      out << "<circle class=\"point\" cx=\"" << px(x_of(p->f45)) << "\" cy=\"" << px(y_of(*p->value))
          << "\" r=\"2.2\" fill=\"#1f4e9c\"/>\n";
    const design::CarpetPoint* end = *std::max_element(
        line.begin(), line.end(), [](const auto* a, const auto* b) { return a->f45 < b->f45; });
    // A white ground under the label keeps it legible where a steep line crosses.
    const std::string label = "f0 = " + std::to_string(f0) + " %";
    const double x = x_of(end->f45) + 6, y = y_of(*end->value) + 4;
    out << "<rect class=\"ground\" x=\"" << px(x - 2) << "\" y=\"" << px(y - 11) << "\" width=\""
        << px(label.size() * 6.8 + 4) << "\" height=\"14\" fill=\"white\" fill-opacity=\"0.85\"/>\n";
    out << "<text class=\"label\" x=\"" << px(x) << "\" y=\"" << px(y) << "\" fill=\"#1f4e9c\">" << label
        << "</text>\n";
  }
  out << "</svg>\n";
}

}  // namespace torvisk::results
