// The plot of a failure envelope: one curve per criterion through its rays'
// points in the plane's two components, axes through the origin (the fixed
// part), the load case's own point marked. An open ray leaves a gap in its
// curve; a curve with none is closed. Each axis has its own scale, in the
// case's units with a thousands prefix where the numbers run long. Elements
// carry classes (frame, axis, xtick, ytick, envelope, load-point, legend) so a
// reader or a test can find what was drawn where.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "results/envelope.h"
#include "results/format.h"
#include "results/results.h"
#include "results/svg_parts.h"

namespace torvisk::results {
namespace {

using namespace svg;

constexpr double kPageWidth = 794;  // A4 at 96 dpi, as the through-thickness plot
constexpr double kLeft = 86, kTop = 66, kSide = 500;  // the square plot area
constexpr double kLegendX = kLeft + kSide + 24;

// An axis's unit as the plot writes it, and the factor from the case's units.
struct AxisUnit {
  double factor = 1;
  std::string name;
};

AxisUnit axis_unit(mech::Resultant r, mech::UnitSystem units, double extent) {
  // The case's unit names write a product with '*'; the plot writes a middle dot.
  std::string named;
  for (char c : std::string(resultant_unit(r, units))) named += c == '*' ? std::string("·") : std::string(1, c);
  // Long numbers read better with a thousands prefix on the force: kN, MN, kip.
  const std::string force = units == mech::UnitSystem::SI ? "N" : units == mech::UnitSystem::US ? "lbf" : "";
  if (force.empty() || extent < 1e4 || named.compare(0, force.size(), force) != 0) return {1, named};
  const bool mega = units == mech::UnitSystem::SI && extent >= 1e7;
  const std::string prefixed = units == mech::UnitSystem::SI ? (mega ? "MN" : "kN") : "kip";
  return {mega ? 1e-6 : 1e-3, prefixed + named.substr(force.size())};
}

class EnvelopePlot {
 public:
  explicit EnvelopePlot(const EnvelopeDocument& doc) : doc_(doc), e_(*doc.envelope) {}

  void write(std::ostream& out) {
    // The range: every point, the load case's own and the origin, a little past them.
    double low[2] = {0, 0}, high[2] = {0, 0};
    auto take = [&](double x, double y) {
      const double v[2] = {x, y};
      for (int i = 0; i < 2; ++i)
        if (std::isfinite(v[i])) low[i] = std::min(low[i], v[i]), high[i] = std::max(high[i], v[i]);
    };
    for (const auto& curve : e_.curves)
      for (const mech::EnvelopePoint& p : curve)
        if (p.lambda) take(p.x, p.y);
    const double own[2] = {resultant_value(*doc_.load, e_.plane[0]),
                           resultant_value(*doc_.load, e_.plane[1])};
    take(own[0], own[1]);
    for (int i = 0; i < 2; ++i) {
      unit_[i] = axis_unit(e_.plane[i], doc_.units, std::max(-low[i], high[i]));
      const double margin = 0.04 * (high[i] - low[i]);
      ticks_[i] = readable_ticks((low[i] - margin) * unit_[i].factor,
                                 (high[i] + margin) * unit_[i].factor, kSide);
    }
    xs_ = {ticks_[0].first, ticks_[0].last(), kLeft, kLeft + kSide};
    ys_ = {ticks_[1].first, ticks_[1].last(), kTop + kSide, kTop};

    header();
    body_ << "<g class=\"panel\" id=\"envelope\">\n";
    axes();
    for (std::size_t c = 0; c < e_.curves.size(); ++c) curve(c);
    load_point(own[0], own[1]);
    body_ << "</g>\n";
    const double bottom = legend(own[0], own[1]);
    const double height = std::ceil(std::max(kTop + kSide + 56, bottom + 12));
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << px(kPageWidth)
        << "\" height=\"" << px(height) << "\" viewBox=\"0 0 " << px(kPageWidth) << ' '
        << px(height) << "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\""
        << kFontSize << "\">\n"
        << "<title>" << escaped(doc_.title.empty() ? "failure envelope" : doc_.title) << "</title>\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << px(kPageWidth) << "\" height=\"" << px(height)
        << "\" fill=\"white\"/>\n"
        << body_.str() << "</svg>\n";
  }

 private:
  std::string axis_title(int i) const {
    return std::string(mech::name(e_.plane[i])) + " [" + unit_[i].name + "]";
  }

  void header() {
    if (!doc_.title.empty())
      body_ << "<text class=\"title\" x=\"" << px(kPageWidth / 2) << "\" y=\"24\" "
            << "text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">"
            << escaped(fitted(doc_.title, kPageWidth - 40)) << "</text>\n";
    const std::string what = std::string(!e_.last_ply                           ? "First-ply"
                                         : *e_.last_ply == mech::Discount::mode ? "Last-ply (by mode)"
                                                                                : "Last-ply") +
                             " failure envelope about load case \"" + doc_.load->name + "\", " +
                             std::to_string(e_.rays) + " rays";
    body_ << "<text class=\"subtitle\" x=\"" << px(kPageWidth / 2) << "\" y=\"44\" "
          << "text-anchor=\"middle\" font-size=\"12\">" << escaped(fitted(what, kPageWidth - 40))
          << "</text>\n";
  }

  // The frame, a grid at the ticks, the axes through the origin, their labels and titles.
  void axes() {
    for (int i = 0; i < ticks_[0].count; ++i) {
      const double v = ticks_[0].value(i), x = xs_(v);
      body_ << "<line class=\"grid\" x1=\"" << px(x) << "\" y1=\"" << px(kTop) << "\" x2=\""
            << px(x) << "\" y2=\"" << px(kTop + kSide) << "\" stroke=\"#e0e0e0\" stroke-width=\"0.6\"/>\n"
            << "<text class=\"xtick\" x=\"" << px(x) << "\" y=\"" << px(kTop + kSide + 16)
            << "\" text-anchor=\"middle\">" << tick_label(v, ticks_[0].decimals) << "</text>\n";
    }
    for (int i = 0; i < ticks_[1].count; ++i) {
      const double v = ticks_[1].value(i), y = ys_(v);
      body_ << "<line class=\"grid\" x1=\"" << px(kLeft) << "\" y1=\"" << px(y) << "\" x2=\""
            << px(kLeft + kSide) << "\" y2=\"" << px(y) << "\" stroke=\"#e0e0e0\" stroke-width=\"0.6\"/>\n"
            << "<text class=\"ytick\" x=\"" << px(kLeft - 6) << "\" y=\"" << px(y + 4)
            << "\" text-anchor=\"end\">" << tick_label(v, ticks_[1].decimals) << "</text>\n";
    }
    const double x0 = xs_(0), y0 = ys_(0);
    body_ << "<line class=\"axis x-axis\" x1=\"" << px(kLeft) << "\" y1=\"" << px(y0) << "\" x2=\""
          << px(kLeft + kSide) << "\" y2=\"" << px(y0) << "\" stroke=\"#404040\" stroke-width=\"1\"/>\n"
          << "<line class=\"axis y-axis\" x1=\"" << px(x0) << "\" y1=\"" << px(kTop) << "\" x2=\""
          << px(x0) << "\" y2=\"" << px(kTop + kSide) << "\" stroke=\"#404040\" stroke-width=\"1\"/>\n"
          << "<rect class=\"frame\" x=\"" << px(kLeft) << "\" y=\"" << px(kTop) << "\" width=\""
          << px(kSide) << "\" height=\"" << px(kSide)
          << "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
          << "<text class=\"x-title\" x=\"" << px(kLeft + kSide / 2) << "\" y=\""
          << px(kTop + kSide + 36) << "\" text-anchor=\"middle\" font-size=\"12\">"
          << escaped(axis_title(0)) << "</text>\n";
    const double cx = kLeft - 62, cy = kTop + kSide / 2;
    body_ << "<text class=\"y-title\" x=\"" << px(cx) << "\" y=\"" << px(cy)
          << "\" text-anchor=\"middle\" font-size=\"12\" transform=\"rotate(-90 " << px(cx) << ' '
          << px(cy) << ")\">" << escaped(axis_title(1)) << "</text>\n";
  }

  double x_of(double v) const { return xs_(v * unit_[0].factor); }
  double y_of(double v) const { return ys_(v * unit_[1].factor); }

  // The criterion's curve: a path through its rays in order, a gap at each
  // open ray, closed when no ray is open; a point between two open rays is a dot.
  void curve(std::size_t c) {
    const std::vector<mech::EnvelopePoint>& points = e_.curves[c];
    const int n = static_cast<int>(points.size());
    const int style = static_cast<int>(e_.criteria[c]);
    const char* name = mech::name(e_.criteria[c]);
    int start = 0;  // a run begins just after an open ray, if there is one
    bool any_open = false;
    for (int k = 0; k < n; ++k)
      if (!points[k].lambda) any_open = true, start = (k + 1) % n;
    std::string d;
    std::vector<int> dots;
    int run = 0;
    auto end_run = [&](int last) {
      if (run == 1) dots.push_back(last);
      run = 0;
    };
    for (int i = 0; i < n; ++i) {
      const int k = (start + i) % n;
      const mech::EnvelopePoint& p = points[k];
      if (!p.lambda) {
        end_run((k + n - 1) % n);
        continue;
      }
      d += (run == 0 ? (d.empty() ? "M " : " M ") : " L ") + px(x_of(p.x)) + ' ' + px(y_of(p.y));
      ++run;
    }
    end_run((start + n - 1) % n);
    if (!any_open && n > 0) d += " Z";
    body_ << "<path class=\"envelope " << name << "\" d=\"" << d << "\" fill=\"none\" "
          << stroke(style, 1.6) << " stroke-linejoin=\"round\"/>\n";
    for (int k : dots)
      body_ << "<circle class=\"envelope-dot " << name << "\" cx=\"" << px(x_of(points[k].x))
            << "\" cy=\"" << px(y_of(points[k].y)) << "\" r=\"1.8\" fill=\""
            << kColours[style % kStyles] << "\"/>\n";
  }

  void load_point(double x, double y) {
    const double cx = x_of(x), cy = y_of(y);
    body_ << "<g class=\"load-point\">\n<circle cx=\"" << px(cx) << "\" cy=\"" << px(cy)
          << "\" r=\"4.5\" fill=\"white\" stroke=\"black\" stroke-width=\"1.4\"/>\n"
          << "<path d=\"M " << px(cx - 7) << ' ' << px(cy) << " L " << px(cx + 7) << ' ' << px(cy)
          << " M " << px(cx) << ' ' << px(cy - 7) << " L " << px(cx) << ' ' << px(cy + 7)
          << "\" stroke=\"black\" stroke-width=\"1\"/>\n</g>\n";
  }

  // The criteria, then the load case's point, down the right of the plot.
  double legend(double x, double y) {
    body_ << "<g class=\"legend\">\n";
    double at = kTop + 8;
    const double width = kPageWidth - kLegendX - 8;
    for (std::size_t c = 0; c < e_.criteria.size(); ++c, at += 18) {
      const int style = static_cast<int>(e_.criteria[c]);
      body_ << "<line x1=\"" << px(kLegendX) << "\" y1=\"" << px(at) << "\" x2=\""
            << px(kLegendX + 28) << "\" y2=\"" << px(at) << "\" " << stroke(style, 1.6) << "/>\n"
            << "<text class=\"legend-label\" x=\"" << px(kLegendX + 34) << "\" y=\"" << px(at + 4)
            << "\">" << escaped(fitted(mech::title(e_.criteria[c]), width - 34)) << "</text>\n";
    }
    at += 10;
    const double cx = kLegendX + 14;
    body_ << "<circle cx=\"" << px(cx) << "\" cy=\"" << px(at)
          << "\" r=\"4.5\" fill=\"white\" stroke=\"black\" stroke-width=\"1.4\"/>\n"
          << "<path d=\"M " << px(cx - 7) << ' ' << px(at) << " L " << px(cx + 7) << ' ' << px(at)
          << " M " << px(cx) << ' ' << px(at - 7) << " L " << px(cx) << ' ' << px(at + 7)
          << "\" stroke=\"black\" stroke-width=\"1\"/>\n";
    const std::string lines[] = {"load case", "\"" + doc_.load->name + "\"",
                                 std::string(mech::name(e_.plane[0])) + " = " +
                                     four_digits(x * unit_[0].factor) + " " + unit_[0].name,
                                 std::string(mech::name(e_.plane[1])) + " = " +
                                     four_digits(y * unit_[1].factor) + " " + unit_[1].name};
    for (const std::string& line : lines) {
      body_ << "<text class=\"legend-label\" x=\"" << px(kLegendX + 34) << "\" y=\"" << px(at + 4)
            << "\">" << escaped(fitted(line, width - 34)) << "</text>\n";
      at += 15;
    }
    body_ << "</g>\n";
    return at;
  }

  const EnvelopeDocument& doc_;
  const mech::Envelope& e_;
  std::ostringstream body_;
  AxisUnit unit_[2];
  Ticks ticks_[2];
  Scale xs_{0, 1, 0, 1}, ys_{0, 1, 0, 1};
};

}  // namespace

void write_envelope_svg(std::ostream& out, const EnvelopeDocument& doc) {
  EnvelopePlot(doc).write(out);
}

}  // namespace torvisk::results
