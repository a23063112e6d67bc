// The through-thickness plot: per load case, panels of the ply stresses
// against z (z upward, toward ply 1), each ply a straight segment between its
// faces (stresses are linear through a ply, so the segment is exact), and with
// strengths a panel of the chosen criterion's failure index at the faces.
// Plain SVG 1.1 with text as text, sized for the width of an A4 page at 96 dpi.
// Elements carry classes (panel, ply, core, xtick, ztick, ...) so a reader or
// a test can find what was drawn where.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "results/format.h"
#include "results/results.h"
#include "results/svg_parts.h"

namespace torvisk::results {
namespace {

using namespace svg;

constexpr double kPageWidth = 794;  // A4 at 96 dpi
constexpr double kMarginLeft = 14, kMarginRight = 58;  // the right margin holds ply numbers and angles
constexpr double kGutter = 58;      // z tick labels and the z axis title
constexpr double kGap = 36;         // between panels: room for both edge labels of neighbours
constexpr double kPlotHeight = 250;
constexpr double kPanelTitle = 26;  // above a plot
constexpr double kTickLabels = 26;  // below a plot
constexpr double kCoreBand = 26;    // the height of a core through which the z axis is broken

// z to pixels, downward from the top face. Through a sandwich whose core takes
// more than half the thickness the axis is broken: the core is a narrow band,
// and the faces above and below share the rest, each piece to its own linear
// scale, so a ply is still a straight segment and the ticks give its true z.
struct ZScale {
  struct Piece {
    double z_top, z_bottom, p_top, p_bottom;
  };
  double p0 = 0, p1 = 0;      // the pixels of the top and the bottom face
  std::vector<Piece> pieces;  // from the top
  int core = -1;              // the core's piece where the axis is broken

  bool broken() const { return core >= 0; }
  double operator()(double z) const {
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      if (z >= p.z_bottom || i + 1 == pieces.size())
        return p.p_top + (z - p.z_top) / (p.z_bottom - p.z_top) * (p.p_bottom - p.p_top);
    }
    return p0;
  }
};

ZScale z_scale(const mech::Response& r, const mech::Laminate& laminate, double top) {
  ZScale s;
  s.p0 = top;
  s.p1 = top + kPlotHeight;
  const double h = r.z.front() - r.z.back();
  int core = -1, cores = 0;
  for (size_t k = 0; k < laminate.plies.size() && k + 1 < r.z.size(); ++k)
    if (laminate.plies[k].core) core = static_cast<int>(k), ++cores;
  const double above = core >= 0 ? r.z.front() - r.z[core] : 0;
  const double below = core >= 0 ? r.z[core + 1] - r.z.back() : 0;
  if (cores != 1 || !(r.z[core] - r.z[core + 1] > 0.5 * h) || !(above + below > 0)) {
    s.pieces = {{r.z.front(), r.z.back(), s.p0, s.p1}};
    return s;
  }
  const double faces = kPlotHeight - kCoreBand;
  double p = top;
  if (above > 0) {
    s.pieces.push_back({r.z.front(), r.z[core], p, p + faces * above / (above + below)});
    p = s.pieces.back().p_bottom;
  }
  s.core = static_cast<int>(s.pieces.size());
  s.pieces.push_back({r.z[core], r.z[core + 1], p, p + kCoreBand});
  p += kCoreBand;
  if (below > 0) s.pieces.push_back({r.z[core + 1], r.z.back(), p, s.p1});
  return s;
}
struct Quantity {
  const char* id;     // panel id suffix
  const char* label;  // panel title before the unit
  bool xy;            // x-y axes (else 1-2)
  int component;
};
constexpr Quantity k12[] = {{"s1", "σ1", false, 0}, {"s2", "σ2", false, 1}, {"t12", "τ12", false, 2}};
constexpr Quantity kXY[] = {{"sx", "σx", true, 0}, {"sy", "σy", true, 1}, {"txy", "τxy", true, 2}};

class Plot {
 public:
  Plot(const Document& doc, const WriteOptions& options) : doc_(doc), options_(options) {
    // Stresses in MPa or ksi and lengths in mm or in, the sizes a reader of a
    // ply plot thinks in; N-mm cases are there already.
    const bool us = doc.units == mech::UnitSystem::US;
    const bool si = doc.units == mech::UnitSystem::SI;
    stress_factor_ = us ? 1e-3 : si ? 1e-6 : 1;
    stress_unit_ = us ? "ksi" : "MPa";
    length_factor_ = si ? 1e3 : 1;
    length_unit_ = us ? "in" : "mm";
    for (const mech::Response* r : doc.responses) failure_ |= r->has_failure;
    columns_ = failure_ ? 4 : 3;
    panel_width_ = (kPageWidth - kMarginLeft - kMarginRight - kGutter - (columns_ - 1) * kGap) /
                   columns_;
  }

  void write(std::ostream& out) {
    double y = 10;
    if (!doc_.title.empty()) {
      body_ << "<text class=\"title\" x=\"" << px(kPageWidth / 2) << "\" y=\"" << px(y + 14)
            << "\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">"
            << escaped(fitted(doc_.title, kPageWidth - 40) ) << "</text>\n";
      y += 26;
    }
    for (size_t i = 0; i < doc_.responses.size(); ++i) y = load_case(i, y) + 12;
    const double height = std::ceil(y);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << px(kPageWidth)
        << "\" height=\"" << px(height) << "\" viewBox=\"0 0 " << px(kPageWidth) << ' '
        << px(height) << "\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" font-size=\""
        << kFontSize << "\">\n"
        << "<title>" << escaped(doc_.title.empty() ? "through-thickness stresses" : doc_.title)
        << "</title>\n"
        << "<rect x=\"0\" y=\"0\" width=\"" << px(kPageWidth) << "\" height=\"" << px(height)
        << "\" fill=\"white\"/>\n"
        << "<defs>\n<pattern id=\"core-hatch\" patternUnits=\"userSpaceOnUse\" width=\"6\" "
        << "height=\"6\" patternTransform=\"rotate(45)\">\n<rect width=\"6\" height=\"6\" "
        << "fill=\"#ececec\"/>\n<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"6\" stroke=\"#9a9a9a\" "
        << "stroke-width=\"1.2\"/>\n</pattern>\n</defs>\n"
        << body_.str() << "</svg>\n";
  }

 private:
  double panel_x(int column) const {
    return kMarginLeft + kGutter + column * (panel_width_ + kGap);
  }

  // One load case's panels and legend from `top` down; returns the y below them.
  double load_case(size_t i, double top) {
    const mech::Response& r = *doc_.responses[i];
    const std::string id = "case" + std::to_string(i + 1);
    body_ << "<g class=\"load-case\" id=\"" << id << "\">\n";
    const std::string heading = "Load case " + std::to_string(i + 1) + ": " + doc_.loads.at(i)->name;
    body_ << "<text class=\"case-title\" x=\"" << px(kMarginLeft) << "\" y=\"" << px(top + 14)
          << "\" font-size=\"13\" font-weight=\"bold\">"
          << escaped(fitted(heading, kPageWidth - 2 * kMarginLeft)) << "</text>\n";
    double y = top + 24;
    std::vector<const Quantity*> rows;
    if (options_.axes != Axes::xy) rows.push_back(k12);
    if (options_.axes != Axes::a12) rows.push_back(kXY);
    if (r.z.size() != r.plies.size() + 1 || r.plies.empty() || !(r.z.front() > r.z.back())) {
      body_ << "</g>\n";
      return y;
    }
    for (size_t row = 0; row < rows.size(); ++row) {
      const ZScale zs = z_scale(r, *doc_.laminate, y + kPanelTitle);
      z_axis(r, zs);
      for (int c = 0; c < 3; ++c) stress_panel(r, id, rows[row][c], c, zs, round_off(r));
      if (row == 0 && r.has_failure) failure_panel(r, id, zs);
      ply_numbers(r, zs);
      y += kPanelTitle + kPlotHeight + kTickLabels;
    }
    y = legend(r, y + 4);
    body_ << "</g>\n";
    return y;
  }

  // The shared frame of a panel: its box, ply boundaries, the core band, the mid-plane.
  void frame(const mech::Response& r, double x0, const ZScale& zs, const std::string& title) {
    const double x1 = x0 + panel_width_;
    body_ << "<text class=\"panel-title\" x=\"" << px(x0 + panel_width_ / 2) << "\" y=\""
          << px(zs.p0 - 11) << "\" text-anchor=\"middle\" font-size=\"12\">" << escaped(title)
          << "</text>\n";
    for (size_t k = 0; k < r.plies.size(); ++k) {
      if (!doc_.laminate->plies.at(k).core) continue;
      const double yt = zs(r.z[k]), yb = zs(r.z[k + 1]);
      // A core drawn narrower than it is says so by its hatching.
      body_ << "<rect class=\"core\" x=\"" << px(x0) << "\" y=\"" << px(yt) << "\" width=\""
            << px(panel_width_) << "\" height=\"" << px(yb - yt) << "\" fill=\""
            << (zs.broken() ? "url(#core-hatch)" : "#e4e4e4") << "\" stroke=\"none\"/>\n";
      // Near the band's top, clear of the mid-plane line through its middle; a
      // hatched band is named in the ply column and the legend instead.
      if (yb - yt >= 14 && !zs.broken())
        body_ << "<text class=\"core-label\" x=\"" << px(x0 + 6) << "\" y=\""
              << px(yb - yt >= 40 ? yt + 16 : (yt + yb) / 2 + 4)
              << "\" fill=\"#555555\">core</text>\n";
    }
    for (size_t k = 1; k < r.plies.size(); ++k)
      body_ << "<line class=\"boundary\" x1=\"" << px(x0) << "\" y1=\"" << px(zs(r.z[k]))
            << "\" x2=\"" << px(x1) << "\" y2=\"" << px(zs(r.z[k]))
            << "\" stroke=\"#b0b0b0\" stroke-width=\"0.5\"/>\n";
    if (r.z.front() > 0 && r.z.back() < 0)
      body_ << "<line class=\"mid-plane\" x1=\"" << px(x0) << "\" y1=\"" << px(zs(0)) << "\" x2=\""
            << px(x1) << "\" y2=\"" << px(zs(0))
            << "\" stroke=\"#404040\" stroke-width=\"0.8\" stroke-dasharray=\"8,3,2,3\"/>\n";
    body_ << "<rect class=\"frame\" x=\"" << px(x0) << "\" y=\"" << px(zs.p0) << "\" width=\""
          << px(panel_width_) << "\" height=\"" << px(zs.p1 - zs.p0)
          << "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.8\"/>\n";
  }

  // Tick marks and labels along a panel's bottom edge; returns the value-to-pixel scale.
  Scale x_axis(double x0, double low, double high, const ZScale& zs) {
    const Ticks t = readable_ticks(low, high, panel_width_);
    const Scale xs{t.first, t.last(), x0, x0 + panel_width_};
    for (int i = 0; i < t.count; ++i) {
      const double x = xs(t.value(i));
      if (std::abs(t.value(i)) < t.step * 1e-9)  // the zero line
        body_ << "<line class=\"zero\" x1=\"" << px(x) << "\" y1=\"" << px(zs.p0) << "\" x2=\""
              << px(x) << "\" y2=\"" << px(zs.p1) << "\" stroke=\"#808080\" stroke-width=\"0.6\"/>\n";
      body_ << "<line class=\"xtick\" x1=\"" << px(x) << "\" y1=\"" << px(zs.p1) << "\" x2=\""
            << px(x) << "\" y2=\"" << px(zs.p1 + 4) << "\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
            << "<text class=\"xtick\" x=\"" << px(x) << "\" y=\"" << px(zs.p1 + 16)
            << "\" text-anchor=\"middle\">" << tick_label(t.value(i), t.decimals) << "</text>\n";
    }
    return xs;
  }

  void z_axis(const mech::Response& r, const ZScale& zs) {
    const double x0 = panel_x(0);
    // Each face of a broken axis has ticks of its own, over its own z.
    for (size_t i = 0; i < zs.pieces.size(); ++i) {
      if (static_cast<int>(i) == zs.core) continue;
      const ZScale::Piece& piece = zs.pieces[i];
      const Ticks t = round_ticks(piece.z_bottom * length_factor_, piece.z_top * length_factor_,
                                  zs.broken() ? 4 : 6);
      for (int k = 0; k < t.count; ++k) {
        const double z = t.value(k) / length_factor_;
        // Ticks beyond the faces would leave the piece: it spans its plies exactly.
        const double slack = 1e-9 * (r.z.front() - r.z.back());
        if (z > piece.z_top + slack || z < piece.z_bottom - slack) continue;
        const double y = zs(z);
        body_ << "<line class=\"ztick\" x1=\"" << px(x0 - 4) << "\" y1=\"" << px(y) << "\" x2=\""
              << px(x0) << "\" y2=\"" << px(y) << "\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
              << "<text class=\"ztick\" x=\"" << px(x0 - 6) << "\" y=\"" << px(y + 4)
              << "\" text-anchor=\"end\">" << tick_label(t.value(k), t.decimals) << "</text>\n";
      }
    }
    if (zs.broken()) {
      // The break mark: two slanted strokes across the z axis in the core's band.
      const ZScale::Piece& band = zs.pieces[zs.core];
      const double middle = (band.p_top + band.p_bottom) / 2;
      body_ << "<g class=\"z-break\">\n<rect x=\"" << px(x0 - 7) << "\" y=\"" << px(middle - 4)
            << "\" width=\"14\" height=\"8\" fill=\"white\"/>\n";
      for (double offset : {-3.0, 3.0})
        body_ << "<line x1=\"" << px(x0 - 7) << "\" y1=\"" << px(middle + offset + 3) << "\" x2=\""
              << px(x0 + 7) << "\" y2=\"" << px(middle + offset - 3)
              << "\" stroke=\"black\" stroke-width=\"1\"/>\n";
      body_ << "</g>\n";
    }
    const double cx = kMarginLeft + 8, cy = (zs.p0 + zs.p1) / 2;
    body_ << "<text class=\"z-title\" x=\"" << px(cx) << "\" y=\"" << px(cy)
          << "\" text-anchor=\"middle\" transform=\"rotate(-90 " << px(cx) << ' ' << px(cy)
          << ")\">z [" << length_unit_ << "], ply 1 at the top</text>\n";
  }

  static std::string angle_label(double angle) {
    const std::string digits = shortest(angle == 0 ? 0.0 : angle);
    return (digits[0] == '-' ? "\u2212" + digits.substr(1) : digits) + "°";
  }

  void ply_numbers(const mech::Response& r, const ZScale& zs) {
    const double x = panel_x(columns_ - 1) + panel_width_ + 4;
    body_ << "<text class=\"ply-heading\" x=\"" << px(x) << "\" y=\"" << px(zs.p0 - 11)
          << "\" font-size=\"9\">ply</text>\n";
    for (size_t k = 0; k < r.plies.size(); ++k) {
      const double yt = zs(r.z[k]), yb = zs(r.z[k + 1]);
      if (yb - yt < 9) continue;  // too thin to label without crowding
      const mech::Ply& ply = doc_.laminate->plies.at(k);
      body_ << "<text class=\"ply-number\" x=\"" << px(x) << "\" y=\"" << px((yt + yb) / 2 + 3)
            << "\" font-size=\"9\">" << k + 1 << "</text>\n";
      // The angle beside the number, in a column of its own: "1  0°", "2  −45°".
      body_ << "<text class=\"ply-angle\" x=\"" << px(x + 14) << "\" y=\"" << px((yt + yb) / 2 + 3)
            << "\" font-size=\"9\">" << (ply.core ? std::string("core") : angle_label(ply.angle))
            << "</text>\n";
    }
  }

  // Stresses this far below the case's largest are round-off of a zero (the shear of a
  // cross-ply, say) and must not stretch a panel's axis into a thousand decimals.
  double round_off(const mech::Response& r) const {
    double largest = 0;
    for (size_t k = 0; k < r.plies.size(); ++k) {
      if (doc_.laminate->plies.at(k).core) continue;
      for (const mech::FaceState& f : r.plies[k].faces)
        largest = std::max({largest, f.stress_12.total.cwiseAbs().maxCoeff(),
                            f.stress_xy.total.cwiseAbs().maxCoeff()});
    }
    return 1e-9 * largest * stress_factor_;
  }

  void stress_panel(const mech::Response& r, const std::string& id, const Quantity& q, int column,
                    const ZScale& zs, double noise) {
    const double x0 = panel_x(column);
    auto stress = [&](size_t k, mech::Face f) {
      const mech::FaceState& s = r.plies[k].faces[static_cast<int>(f)];
      return (q.xy ? s.stress_xy.total : s.stress_12.total)[q.component] * stress_factor_;
    };
    double low = 0, high = 0;  // zero always in range, so the zero line shows
    for (size_t k = 0; k < r.plies.size(); ++k) {
      if (doc_.laminate->plies.at(k).core) continue;
      for (mech::Face f : {mech::Face::top, mech::Face::bottom}) {
        if (std::abs(stress(k, f)) <= noise) continue;
        low = std::min(low, stress(k, f));
        high = std::max(high, stress(k, f));
      }
    }
    body_ << "<g class=\"panel\" id=\"" << id << "-" << q.id << "\">\n";
    frame(r, x0, zs, std::string(q.label) + " [" + stress_unit_ + "]");
    const Scale xs = x_axis(x0, low, high, zs);
    for (size_t k = 0; k < r.plies.size(); ++k) {
      const mech::Ply& p = doc_.laminate->plies.at(k);
      if (p.core) continue;
      body_ << "<line class=\"ply ply" << k + 1 << "\" x1=\"" << px(xs(stress(k, mech::Face::top)))
            << "\" y1=\"" << px(zs(r.z[k])) << "\" x2=\"" << px(xs(stress(k, mech::Face::bottom)))
            << "\" y2=\"" << px(zs(r.z[k + 1])) << "\" " << stroke(p.material, 2)
            << " stroke-linecap=\"butt\"/>\n";
    }
    body_ << "</g>\n";
  }

  void failure_panel(const mech::Response& r, const std::string& id, const ZScale& zs) {
    const int criterion = static_cast<int>(options_.plot_criterion);
    const double x0 = panel_x(3);
    double low = 0, high = 1;  // 0 and the failure line always in range
    for (const mech::PlyResponse& ply : r.plies)
      for (const mech::FaceState& f : ply.faces)
        if (f.failure && std::isfinite((*f.failure)[criterion].FI)) {
          low = std::min(low, (*f.failure)[criterion].FI);
          high = std::max(high, (*f.failure)[criterion].FI);
        }
    body_ << "<g class=\"panel\" id=\"" << id << "-fi\">\n";
    frame(r, x0, zs, std::string("FI, ") + mech::title(options_.plot_criterion));
    // A little past the largest index, so the line at 1 never hides in the frame.
    const Scale xs = x_axis(x0, low, high * 1.05, zs);
    body_ << "<line class=\"fi-one\" x1=\"" << px(xs(1)) << "\" y1=\"" << px(zs.p0) << "\" x2=\""
          << px(xs(1)) << "\" y2=\"" << px(zs.p1)
          << "\" stroke=\"#c0392b\" stroke-width=\"1.2\" stroke-dasharray=\"5,3\"/>\n";
    for (size_t k = 0; k < r.plies.size(); ++k) {
      const mech::Ply& p = doc_.laminate->plies.at(k);
      if (p.core) continue;
      std::string points;
      std::vector<std::pair<double, double>> marks;
      for (const mech::FaceState& f : r.plies[k].faces) {
        if (!f.failure || !std::isfinite((*f.failure)[criterion].FI)) continue;
        marks.emplace_back(xs((*f.failure)[criterion].FI), zs(f.z));
      }
      // Faces run top, middle, bottom, so the points run down the ply.
      std::sort(marks.begin(), marks.end(),
                [](const auto& a, const auto& b) { return a.second < b.second; });
      for (const auto& [x, y] : marks) points += px(x) + "," + px(y) + " ";
      if (marks.size() >= 2)
        body_ << "<polyline class=\"fi ply" << k + 1 << "\" points=\"" << points.substr(0, points.size() - 1)
              << "\" fill=\"none\" " << stroke(p.material, 1.2) << "/>\n";
      for (const auto& [x, y] : marks)
        body_ << "<circle class=\"fi-face\" cx=\"" << px(x) << "\" cy=\"" << px(y)
              << "\" r=\"2.2\" fill=\"" << kColours[p.material % kStyles] << "\"/>\n";
    }
    const mech::FirstPlyFailure& fpf = r.first_ply[criterion];
    if (fpf.LF && fpf.at.ply >= 1 && fpf.at.ply <= static_cast<int>(r.plies.size())) {
      const mech::FaceState& f = r.plies[fpf.at.ply - 1].faces[static_cast<int>(fpf.at.face)];
      if (f.failure && std::isfinite((*f.failure)[criterion].FI)) {
        const double x = xs((*f.failure)[criterion].FI), y = zs(f.z);
        body_ << "<path class=\"first-ply-failure\" d=\"M " << px(x) << ' ' << px(y - 6) << " L "
              << px(x + 6) << ' ' << px(y) << " L " << px(x) << ' ' << px(y + 6) << " L "
              << px(x - 6) << ' ' << px(y) << " Z\" fill=\"none\" stroke=\"black\" stroke-width=\"1.4\"/>\n";
      }
    }
    body_ << "</g>\n";
  }

  // The legend: one line style per material, the core, the mid-plane, the failure marks.
  double legend(const mech::Response& r, double top) {
    struct Item {
      std::string kind;  // "material", "core", "mid-plane", "fi-one", "first-ply-failure"
      int material;
      std::string label;
    };
    std::vector<Item> items;
    const mech::Laminate& lam = *doc_.laminate;
    for (size_t m = 0; m < lam.materials.size(); ++m) {
      bool used = false;
      for (const mech::Ply& p : lam.plies) used |= !p.core && p.material == static_cast<int>(m);
      if (used) items.push_back({"material", static_cast<int>(m), lam.materials[m].name});
    }
    bool core = false;
    for (const mech::Ply& p : lam.plies) core |= p.core;
    if (core)
      items.push_back({"core", 0, z_scale(r, lam, 0).broken() ? "core (not to scale)" : "core"});
    if (r.z.front() > 0 && r.z.back() < 0) items.push_back({"mid-plane", 0, "mid-plane"});
    if (r.has_failure) {
      items.push_back({"fi-one", 0, "FI = 1"});
      const mech::FirstPlyFailure& fpf = r.first_ply[static_cast<int>(options_.plot_criterion)];
      if (fpf.LF)
        items.push_back({"first-ply-failure", 0,
                         "first-ply failure: λ = " + four_digits(*fpf.LF) + ", ply " +
                             std::to_string(fpf.at.ply) + " " + mech::name(fpf.at.face) + ", " +
                             mech::name(fpf.mode)});
    }
    body_ << "<g class=\"legend\">\n";
    double x = kMarginLeft + kGutter, y = top + 10;
    const double right = kPageWidth - kMarginRight;
    for (const Item& item : items) {
      const std::string label = fitted(item.label, right - kMarginLeft - kGutter - 40);
      const double width = 30 + text_width(label) + 18;
      if (x + width > right && x > kMarginLeft + kGutter) {
        x = kMarginLeft + kGutter;
        y += 18;
      }
      if (item.kind == "material") {
        body_ << "<line x1=\"" << px(x) << "\" y1=\"" << px(y) << "\" x2=\"" << px(x + 24)
              << "\" y2=\"" << px(y) << "\" " << stroke(item.material, 2) << "/>\n";
      } else if (item.kind == "core") {
        const bool hatched = z_scale(r, *doc_.laminate, 0).broken();
        body_ << "<rect x=\"" << px(x) << "\" y=\"" << px(y - 5) << "\" width=\"24\" height=\"10\""
              << " fill=\"" << (hatched ? "url(#core-hatch)" : "#e4e4e4")
              << "\" stroke=\"#b0b0b0\" stroke-width=\"0.5\"/>\n";
      } else if (item.kind == "mid-plane") {
        body_ << "<line x1=\"" << px(x) << "\" y1=\"" << px(y) << "\" x2=\"" << px(x + 24)
              << "\" y2=\"" << px(y)
              << "\" stroke=\"#404040\" stroke-width=\"0.8\" stroke-dasharray=\"8,3,2,3\"/>\n";
      } else if (item.kind == "fi-one") {
        body_ << "<line x1=\"" << px(x) << "\" y1=\"" << px(y) << "\" x2=\"" << px(x + 24)
              << "\" y2=\"" << px(y)
              << "\" stroke=\"#c0392b\" stroke-width=\"1.2\" stroke-dasharray=\"5,3\"/>\n";
      } else {
        body_ << "<path d=\"M " << px(x + 12) << ' ' << px(y - 6) << " L " << px(x + 18) << ' '
              << px(y) << " L " << px(x + 12) << ' ' << px(y + 6) << " L " << px(x + 6) << ' '
              << px(y) << " Z\" fill=\"none\" stroke=\"black\" stroke-width=\"1.4\"/>\n";
      }
      body_ << "<text class=\"legend-label\" x=\"" << px(x + 30) << "\" y=\"" << px(y + 4) << "\">"
            << escaped(label) << "</text>\n";
      x += width;
    }
    body_ << "</g>\n";
    return y + 12;
  }

  const Document& doc_;
  const WriteOptions& options_;
  std::ostringstream body_;
  double stress_factor_, length_factor_;
  const char* stress_unit_;
  const char* length_unit_;
  bool failure_ = false;
  int columns_;
  double panel_width_;
};

}  // namespace

void write_svg(std::ostream& out, const Document& doc, const WriteOptions& options) {
  Plot(doc, options).write(out);
}

}  // namespace torvisk::results
