// The plate as contour maps: the deflection under the pressure and the
// buckling mode of each load case that buckles the plate, each a panel of its
// own. The plate is drawn to scale (x to the right, y upward), each cell of a
// grid filled with the value at its centre on a diverging scale (blue
// negative, white zero, red positive, symmetric about zero), contour lines at
// tenths of the largest magnitude, the zero line dashed. Plain SVG 1.1.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "results/format.h"
#include "results/results.h"
#include "results/svg_parts.h"

namespace torvisk::results {
namespace {

constexpr double kPageWidth = 794;  // A4 at 96 dpi, as the through-thickness plot
constexpr double kMapWidth = 520, kMapHeight = 300;
constexpr double kLeft = 84, kTitle = 40, kBelow = 48, kBarGap = 24, kBarWidth = 16;
constexpr int kCells = 48;          // along the longer side
constexpr double kFontSize = 11;

using svg::escaped;
using svg::px;

// t in [-1, 1] on blue - white - red.
std::string colour(double t) {
  t = std::clamp(t, -1.0, 1.0);
  const std::array<double, 3> blue{33, 102, 172}, red{178, 24, 43}, white{255, 255, 255};
  const std::array<double, 3>& end = t < 0 ? blue : red;
  const double f = std::abs(t);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x",
                static_cast<int>(std::lround(white[0] + f * (end[0] - white[0]))),
                static_cast<int>(std::lround(white[1] + f * (end[1] - white[1]))),
                static_cast<int>(std::lround(white[2] + f * (end[2] - white[2]))));
  return buffer;
}

struct Panel {
  std::string title;
  std::string quantity;  // the colour bar's label
  Eigen::VectorXd amplitudes;
  double scale = 1;      // the map shows scale * w
  bool normalised = false;  // the bar reads -1 ... 1, not the values
  bool marker = false;   // mark (mx, my)
  double mx = 0, my = 0;
};

class PlateMap {
 public:
  PlateMap(const Document& doc) : doc_(doc), p_(*doc.plate) {
    const double s = std::min(kMapWidth / p_.a, kMapHeight / p_.b);
    width_ = p_.a * s, height_ = p_.b * s;
    nx_ = p_.a >= p_.b ? kCells : std::max(4, static_cast<int>(std::lround(kCells * p_.a / p_.b)));
    ny_ = p_.b >= p_.a ? kCells : std::max(4, static_cast<int>(std::lround(kCells * p_.b / p_.a)));
  }

  void write(std::ostream& out, const std::vector<Panel>& panels) {
    const double panel_height = kTitle + height_ + kBelow;
    const double page_height = 20 + panels.size() * panel_height;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << px(kPageWidth)
        << "\" height=\"" << px(page_height) << "\" viewBox=\"0 0 " << px(kPageWidth) << ' '
        << px(page_height) << "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\""
        << kFontSize << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    for (size_t k = 0; k < panels.size(); ++k) draw(out, panels[k], 20 + k * panel_height);
    out << "</svg>\n";
  }

 private:
  double sx(double x) const { return kLeft + x / p_.a * width_; }
  double sy(double y, double top) const { return top + kTitle + height_ - y / p_.b * height_; }

  void draw(std::ostream& out, const Panel& panel, double top) {
    const UnitNames& u = unit_names(doc_.units);
    // Values at the nodes of the grid, scaled to the largest magnitude.
    std::vector<double> node((nx_ + 1) * (ny_ + 1));
    double largest = 0;
    for (int i = 0; i <= nx_; ++i)
      for (int j = 0; j <= ny_; ++j) {
        const double v = panel.scale * mech::plate_w(panel.amplitudes, p_, p_.a * i / nx_, p_.b * j / ny_);
        node[i * (ny_ + 1) + j] = v;
        largest = std::max(largest, std::abs(v));
      }
    if (panel.marker) {
      largest = std::max(largest, std::abs(panel.scale *
                                          mech::plate_w(panel.amplitudes, p_, panel.mx, panel.my)));
    }
    if (!(largest > 0)) largest = 1;
    auto at = [&](int i, int j) { return node[i * (ny_ + 1) + j] / largest; };

    out << "<g class=\"panel\">\n";
    out << "<text class=\"title\" x=\"" << px(kLeft) << "\" y=\"" << px(top + 16)
        << "\" font-weight=\"bold\">" << escaped(panel.title) << "</text>\n";
    // Cells: the mean of their four nodes.
    out << "<g class=\"cells\" shape-rendering=\"crispEdges\">\n";
    for (int i = 0; i < nx_; ++i)
      for (int j = 0; j < ny_; ++j) {
        const double v = (at(i, j) + at(i + 1, j) + at(i, j + 1) + at(i + 1, j + 1)) / 4;
        const double x0 = sx(p_.a * i / nx_), x1 = sx(p_.a * (i + 1) / nx_);
        const double y0 = sy(p_.b * (j + 1) / ny_, top), y1 = sy(p_.b * j / ny_, top);
        out << "<rect x=\"" << px(x0) << "\" y=\"" << px(y0) << "\" width=\"" << px(x1 - x0 + 0.3)
            << "\" height=\"" << px(y1 - y0 + 0.3) << "\" fill=\"" << colour(v) << "\"/>\n";
      }
    out << "</g>\n";
    // Contour lines by marching squares, at -0.9 ... 0.9 of the largest magnitude.
    for (int level = -9; level <= 9; ++level) {
      const double c = level / 10.0;
      std::ostringstream path;
      for (int i = 0; i < nx_; ++i)
        for (int j = 0; j < ny_; ++j) {
          // w vanishes on the edges, where round-off would trace the zero line along them.
          if (level == 0 && (i == 0 || j == 0 || i == nx_ - 1 || j == ny_ - 1)) continue;
          const double v[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
          const double xs[4] = {double(i), double(i + 1), double(i + 1), double(i)};
          const double ys[4] = {double(j), double(j), double(j + 1), double(j + 1)};
          std::vector<std::pair<double, double>> cut;
          for (int e = 0; e < 4; ++e) {
            const int f = (e + 1) % 4;
            if ((v[e] < c) == (v[f] < c)) continue;
            const double t = (c - v[e]) / (v[f] - v[e]);
            cut.emplace_back(xs[e] + t * (xs[f] - xs[e]), ys[e] + t * (ys[f] - ys[e]));
          }
          for (size_t k = 0; k + 1 < cut.size(); k += 2)
            path << 'M' << px(sx(p_.a * cut[k].first / nx_)) << ',' << px(sy(p_.b * cut[k].second / ny_, top))
                 << 'L' << px(sx(p_.a * cut[k + 1].first / nx_)) << ','
                 << px(sy(p_.b * cut[k + 1].second / ny_, top));
        }
      if (path.str().empty()) continue;
      out << "<path class=\"contour\" d=\"" << path.str() << "\" fill=\"none\" stroke=\"#333333\" stroke-width=\""
          << (level == 0 ? "0.8\" stroke-dasharray=\"4,3" : "0.6") << "\"/>\n";
    }
    // The plate's edges, ticks at quarters of a and b, axis titles.
    out << "<rect class=\"plate\" x=\"" << px(sx(0)) << "\" y=\"" << px(sy(p_.b, top)) << "\" width=\""
        << px(width_) << "\" height=\"" << px(height_) << "\" fill=\"none\" stroke=\"#000000\"/>\n";
    for (int k = 0; k <= 4; ++k) {
      const double x = sx(p_.a * k / 4), y = sy(p_.b * k / 4, top);
      out << "<line class=\"xtick\" x1=\"" << px(x) << "\" y1=\"" << px(sy(0, top)) << "\" x2=\"" << px(x)
          << "\" y2=\"" << px(sy(0, top) + 4) << "\" stroke=\"#000000\"/>\n"
          << "<text x=\"" << px(x) << "\" y=\"" << px(sy(0, top) + 16) << "\" text-anchor=\"middle\">"
          << four_digits(p_.a * k / 4) << "</text>\n";
      out << "<line class=\"ytick\" x1=\"" << px(sx(0) - 4) << "\" y1=\"" << px(y) << "\" x2=\"" << px(sx(0))
          << "\" y2=\"" << px(y) << "\" stroke=\"#000000\"/>\n"
          << "<text x=\"" << px(sx(0) - 7) << "\" y=\"" << px(y + 4) << "\" text-anchor=\"end\">"
          << four_digits(p_.b * k / 4) << "</text>\n";
    }
    out << "<text class=\"axis\" x=\"" << px(sx(p_.a / 2)) << "\" y=\"" << px(sy(0, top) + 34)
        << "\" text-anchor=\"middle\">x [" << u.length << "]</text>\n"
        << "<text class=\"axis\" transform=\"translate(" << px(kLeft - 56) << ',' << px(sy(p_.b / 2, top))
        << ") rotate(-90)\" text-anchor=\"middle\">y [" << u.length << "]</text>\n";
    if (panel.marker) {
      out << "<circle class=\"marker\" cx=\"" << px(sx(panel.mx)) << "\" cy=\"" << px(sy(panel.my, top))
          << "\" r=\"4\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\"/>\n";
    }
    // The colour bar: -largest at the bottom, +largest at the top.
    const double bx = kLeft + width_ + kBarGap, btop = sy(p_.b, top);
    constexpr int kSteps = 40;
    for (int k = 0; k < kSteps; ++k) {
      const double t = 1 - 2.0 * (k + 0.5) / kSteps;
      out << "<rect class=\"bar\" x=\"" << px(bx) << "\" y=\"" << px(btop + height_ * k / kSteps)
          << "\" width=\"" << px(kBarWidth) << "\" height=\"" << px(height_ / kSteps + 0.3) << "\" fill=\""
          << colour(t) << "\" shape-rendering=\"crispEdges\"/>\n";
    }
    out << "<rect x=\"" << px(bx) << "\" y=\"" << px(btop) << "\" width=\"" << px(kBarWidth) << "\" height=\""
        << px(height_) << "\" fill=\"none\" stroke=\"#000000\"/>\n";
    const double end = panel.normalised ? 1.0 : largest;
    const std::pair<double, double> labels[] = {{end, 0}, {0, 0.5}, {-end, 1}};
    for (const auto& [value, where] : labels)
      out << "<text x=\"" << px(bx + kBarWidth + 5) << "\" y=\"" << px(btop + where * height_ + 4) << "\">"
          << escaped(panel.normalised ? four_digits(value) : scientific(value)) << "</text>\n";
    out << "<text x=\"" << px(bx) << "\" y=\"" << px(btop - 8) << "\">" << escaped(panel.quantity)
        << "</text>\n";
    out << "</g>\n";
  }

  const Document& doc_;
  const mech::Plate& p_;
  double width_ = 0, height_ = 0;
  int nx_ = kCells, ny_ = kCells;
};

}  // namespace

void write_plate_svg(std::ostream& out, const Document& doc) {
  const mech::PlateResponse& r = *doc.plate_response;
  const UnitNames& u = unit_names(doc.units);
  std::vector<Panel> panels;
  if (r.bending) {
    Panel p;
    p.title = "deflection w under " + four_digits(r.bending->pressure) + " " + u.stress +
              ": largest " + scientific(r.bending->w_max) + " " + u.length + " at (" +
              four_digits(r.bending->x) + ", " + four_digits(r.bending->y) + ")";
    p.quantity = std::string("w [") + u.length + "]";
    p.amplitudes = r.bending->amplitudes;
    p.marker = true;
    p.mx = r.bending->x, p.my = r.bending->y;
    panels.push_back(std::move(p));
  }
  for (size_t i = 0; i < r.buckling.size(); ++i) {
    const mech::Buckling& b = r.buckling[i];
    if (!b.lambda) continue;
    Panel p;
    const std::string name = i < doc.loads.size() ? doc.loads[i]->name : std::string();
    p.title = "buckling mode, load case " + std::to_string(i + 1) + " (" + name + "): λcr = " +
              four_digits(*b.lambda) + ", m = " + std::to_string(b.m) + ", n = " + std::to_string(b.n);
    p.quantity = "w / largest |w|";
    p.normalised = true;
    p.amplitudes = b.mode;
    panels.push_back(std::move(p));
  }
  PlateMap(doc).write(out, panels);
}

}  // namespace torvisk::results
