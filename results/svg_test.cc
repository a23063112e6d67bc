#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "results/results.h"
#include "results/svg_reading.h"
#include "results/test_document.h"

namespace torvisk::results {
namespace {

std::string svg_of(const Document& doc, const WriteOptions& options = {}) {
  std::ostringstream out;
  write_svg(out, doc, options);
  return out.str();
}

// The text of one element group <g ... id="ID"> ... </g> (panels hold no nested groups).
std::string group(const std::string& svg, const std::string& id) {
  const size_t start = svg.find("id=\"" + id + "\"");
  if (start == std::string::npos) return {};
  return svg.substr(start, svg.find("</g>", start) - start);
}

double attribute(const std::string& element, const std::string& name) {
  const std::regex re(" " + name + "=\"([-0-9.]+)\"");
  std::smatch m;
  if (!std::regex_search(element, m, re)) {
    ADD_FAILURE() << "no " << name << " in " << element;
    return NAN;
  }
  return std::stod(m[1]);
}

// Every element of a class in a piece of the SVG, in order.
std::vector<std::string> elements(const std::string& svg, const std::string& tag,
                                  const std::string& cls) {
  std::vector<std::string> found;
  const std::regex re("<" + tag + " class=\"" + cls + "[ \"][^>]*>([^<]*)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

std::string text_content(const std::string& element) { return element.substr(element.find('>') + 1); }

using testing::tick_value;

// The axis a reader sees: two tick labels and where they stand give value -> pixel.
struct ReadAxis {
  double v0, p0, v1, p1;
  double operator()(double v) const { return p0 + (v - v0) / (v1 - v0) * (p1 - p0); }
};

ReadAxis x_axis_read(const std::string& panel) {
  const auto ticks = elements(panel, "text", "xtick");
  EXPECT_GE(ticks.size(), 2u);
  const std::string& a = ticks.front();
  const std::string& b = ticks.back();
  return {tick_value(text_content(a)), attribute(a, "x"), tick_value(text_content(b)),
          attribute(b, "x")};
}

ReadAxis z_axis_read(const std::string& svg) {
  const auto ticks = elements(svg, "text", "ztick");
  EXPECT_GE(ticks.size(), 2u);
  // A label's baseline sits 4 px below its tick.
  return {tick_value(text_content(ticks[0])), attribute(ticks[0], "y") - 4,
          tick_value(text_content(ticks[1])), attribute(ticks[1], "y") - 4};
}

// The worked cross-ply: ply 1's top-face sigma1 is 10 MPa at z = +0.125 mm, its bottom
// 12 MPa at z = 0; ply 2 jumps to 20 MPa at z = 0 and ends at 22 MPa at z = -0.125 mm.
TEST(Svg, SegmentsStandWhereTheAxesSayTheirValuesAre) {
  const testing::WorkedCase w = testing::worked_case();
  const std::string svg = svg_of(w.document());
  const std::string panel = group(svg, "case1-s1");
  ASSERT_FALSE(panel.empty());
  const ReadAxis x = x_axis_read(panel);
  const ReadAxis z = z_axis_read(group(svg, "case1"));
  const auto plies = elements(panel, "line", "ply");
  ASSERT_EQ(plies.size(), 2u);
  EXPECT_NEAR(attribute(plies[0], "x1"), x(10), 0.02);
  EXPECT_NEAR(attribute(plies[0], "y1"), z(0.125), 0.02);
  EXPECT_NEAR(attribute(plies[0], "x2"), x(12), 0.02);
  EXPECT_NEAR(attribute(plies[0], "y2"), z(0), 0.02);
  // The jump at the boundary: both plies meet z = 0, at different stresses.
  EXPECT_NEAR(attribute(plies[1], "y1"), z(0), 0.02);
  EXPECT_NEAR(attribute(plies[1], "x1"), x(20), 0.02);
  EXPECT_NEAR(attribute(plies[1], "x2"), x(22), 0.02);
  EXPECT_NEAR(attribute(plies[1], "y2"), z(-0.125), 0.02);
  // x-y axes in the second row: tau_xy of ply 2's bottom face is -66 MPa.
  const std::string txy = group(svg, "case1-txy");
  const auto xy_plies = elements(txy, "line", "ply");
  ASSERT_EQ(xy_plies.size(), 2u);
  EXPECT_NEAR(attribute(xy_plies[1], "x2"), x_axis_read(txy)(-66), 0.02);
}

// The worked case with a core between its two plies: 0.125 mm of 0, the core,
// 0.125 mm of -45 (the stresses as the worked case has them).
testing::WorkedCase with_core(double core) {
  testing::WorkedCase w = testing::worked_case();
  const double t = 0.125e-3, h = 2 * t + core;
  w.laminate.plies = {{0, t, 0, false}, {0, core, -1, true}, {-45, t, 0, false}};
  w.response.z = {h / 2, h / 2 - t, -h / 2 + t, -h / 2};
  w.response.plies.insert(w.response.plies.begin() + 1, mech::PlyResponse{});
  for (int k = 0; k < 3; ++k) {
    w.response.plies[k].faces[0].z = w.response.z[k];
    w.response.plies[k].faces[1].z = (w.response.z[k] + w.response.z[k + 1]) / 2;
    w.response.plies[k].faces[2].z = w.response.z[k + 1];
  }
  return w;
}

// A core of less than half the thickness is drawn to scale, shaded.
TEST(Svg, CoreBandSpansTheCoreFaces) {
  const testing::WorkedCase w = with_core(0.125e-3);
  const std::string svg = svg_of(w.document());
  const ReadAxis z = z_axis_read(group(svg, "case1"));
  const auto cores = elements(group(svg, "case1-s2"), "rect", "core");
  ASSERT_EQ(cores.size(), 1u);
  EXPECT_NEAR(attribute(cores[0], "y"), z(0.0625), 0.02);
  EXPECT_NEAR(attribute(cores[0], "y") + attribute(cores[0], "height"), z(-0.0625), 0.02);
  EXPECT_NE(cores[0].find("fill=\"#e4e4e4\""), std::string::npos);
  EXPECT_NE(svg.find(">core</text>"), std::string::npos);
  EXPECT_EQ(svg.find("class=\"z-break\""), std::string::npos);
  // Two plies drawn, none for the core.
  EXPECT_EQ(elements(group(svg, "case1-s2"), "line", "ply").size(), 2u);
}

// Through a core of more than half the thickness the z axis is broken: the
// core a narrow hatched band with a break mark, each face spread over its own
// part of the axis, its plies straight segments at their true z on its ticks.
TEST(Svg, ThickCoreBreaksTheZAxis) {
  const testing::WorkedCase w = with_core(10e-3);  // faces at 5 .. 5.125 mm and -5 .. -5.125 mm
  const std::string svg = svg_of(w.document());
  const std::string panel = group(svg, "case1-s1");
  const auto cores = elements(panel, "rect", "core");
  ASSERT_EQ(cores.size(), 1u);
  const double band_top = attribute(cores[0], "y"), band_bottom = band_top + attribute(cores[0], "height");
  const auto frames = elements(panel, "rect", "frame");
  ASSERT_EQ(frames.size(), 1u);
  const double plot = attribute(frames[0], "height");
  EXPECT_LT(band_bottom - band_top, 0.12 * plot);  // narrow, where to scale it would be 98 %
  EXPECT_NE(cores[0].find("fill=\"url(#core-hatch)\""), std::string::npos);
  EXPECT_NE(svg.find("<pattern id=\"core-hatch\""), std::string::npos);
  const std::string mark = svg.substr(svg.find("<g class=\"z-break\">"));
  ASSERT_NE(svg.find("<g class=\"z-break\">"), std::string::npos);
  const double mark_y = attribute(mark.substr(0, mark.find('>') + 60), "y");
  EXPECT_GT(mark_y, band_top);
  EXPECT_LT(mark_y, band_bottom);

  // The ticks above the band read one face's z, those below the other's.
  std::vector<std::pair<double, double>> above, below;  // pixel, value
  for (const std::string& t : elements(group(svg, "case1"), "text", "ztick")) {
    const double y = attribute(t, "y") - 4, v = tick_value(text_content(t));
    (y < band_top + 0.01 ? above : below).emplace_back(y, v);
  }
  ASSERT_GE(above.size(), 2u);
  ASSERT_GE(below.size(), 2u);
  for (const auto& [y, v] : above) EXPECT_TRUE(v >= 5 - 1e-9 && v <= 5.125 + 1e-9) << v;
  for (const auto& [y, v] : below) EXPECT_TRUE(v <= -5 + 1e-9 && v >= -5.125 - 1e-9) << v;
  const ReadAxis top{above[0].second, above[0].first, above[1].second, above[1].first};
  const ReadAxis bottom{below[0].second, below[0].first, below[1].second, below[1].first};
  const auto plies = elements(panel, "line", "ply");
  ASSERT_EQ(plies.size(), 2u);
  EXPECT_NEAR(attribute(plies[0], "y1"), top(5.125), 0.02);
  EXPECT_NEAR(attribute(plies[0], "y2"), top(5.0), 0.02);
  EXPECT_NEAR(attribute(plies[1], "y1"), bottom(-5.0), 0.02);
  EXPECT_NEAR(attribute(plies[1], "y2"), bottom(-5.125), 0.02);
  EXPECT_NEAR(top(5.0), band_top, 0.02);
  EXPECT_NEAR(bottom(-5.0), band_bottom, 0.02);
  // The faces share the rest of the plot, each about half of it.
  EXPECT_NEAR(band_top - attribute(frames[0], "y"), (plot - (band_bottom - band_top)) / 2, 0.02);

  // Each ply labelled with its angle beside its number, a true minus sign.
  const auto angles = elements(svg, "text", "ply-angle");
  ASSERT_GE(angles.size(), 3u);
  EXPECT_EQ(text_content(angles[0]), "0°");
  EXPECT_EQ(text_content(angles[1]), "core");
  EXPECT_EQ(text_content(angles[2]), "\u221245°");
}

// Tick values are round (1, 2, 2.5 or 5 times a power of ten apart) and cover the data.
TEST(Svg, TicksAreRoundAndCoverTheData) {
  const testing::WorkedCase w = testing::worked_case();
  const std::string svg = svg_of(w.document());
  // Data ranges in MPa of each panel (zero always included), and the FI panel's.
  const std::map<std::string, std::pair<double, double>> ranges = {
      {"s1", {0, 22}}, {"s2", {0, 44}}, {"t12", {0, 66}}, {"sx", {-22, 0}},
      {"sy", {-44, 0}}, {"txy", {-66, 0}}, {"fi", {-0.1, 1}}};
  for (const auto& [id, range] : ranges) {
    SCOPED_TRACE(id);
    const auto ticks = elements(group(svg, "case1-" + id), "text", "xtick");
    ASSERT_GE(ticks.size(), 2u);
    std::vector<double> values;
    for (const auto& t : ticks) values.push_back(tick_value(text_content(t)));
    const double step = values[1] - values[0];
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / power;
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                std::abs(mantissa - 2.5) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
        << "step " << step;
    for (size_t i = 1; i < values.size(); ++i) EXPECT_NEAR(values[i] - values[i - 1], step, 1e-9);
    EXPECT_NEAR(std::remainder(values[0], step), 0, 1e-9);
    EXPECT_LE(values.front(), range.first);
    EXPECT_GE(values.back(), range.second);
    EXPECT_LE(values.size(), 7u);
  }
}

TEST(Svg, FailurePanelMarksTheLineAtOneAndTheFirstPlyFailure) {
  const testing::WorkedCase w = testing::worked_case();
  const std::string panel = group(svg_of(w.document()), "case1-fi");
  ASSERT_FALSE(panel.empty());
  const ReadAxis x = x_axis_read(panel);
  const auto one = elements(panel, "line", "fi-one");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NEAR(attribute(one[0], "x1"), x(1), 0.02);
  // Tsai-Wu's first-ply failure is ply 2's top face (z = 0), FI 0.9, lambda 1.25: a diamond
  // whose top vertex stands 6 px above the face.
  const std::string svg = svg_of(w.document());
  const ReadAxis z = z_axis_read(group(svg, "case1"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(panel, m, std::regex("class=\"first-ply-failure\" d=\"M ([-0-9.]+) ([-0-9.]+) ")));
  EXPECT_NEAR(std::stod(m[1]), x(0.9), 0.02);
  EXPECT_NEAR(std::stod(m[2]), z(0) - 6, 0.02);
  EXPECT_NE(svg.find(">first-ply failure: λ = 1.25, ply 2 top, matrix tension</text>"),
            std::string::npos);
  WriteOptions options;
  options.plot_criterion = mech::Criterion::hashin;  // no first-ply failure: no marker
  const std::string hashin = group(svg_of(w.document(), options), "case1-fi");
  EXPECT_NE(hashin.find(">FI, Hashin</text>"), std::string::npos);
  EXPECT_EQ(hashin.find("first-ply-failure"), std::string::npos);
}

// One axis system draws one row; several load cases stack, each with its title.
TEST(Svg, RowsPerAxisSystemAndLoadCasesStacked) {
  const testing::WorkedCase w = testing::worked_case();
  mech::LoadCase second = w.load;
  second.name = "bending & <more>";
  Document doc = w.document();
  doc.loads.push_back(&second);
  doc.responses.push_back(&w.response);
  WriteOptions options;
  options.axes = Axes::a12;
  const std::string svg = svg_of(doc, options);
  EXPECT_FALSE(group(svg, "case2-s1").empty());
  EXPECT_TRUE(group(svg, "case1-sx").empty());
  EXPECT_NE(svg.find(">Load case 2: bending &amp; &lt;more&gt;</text>"), std::string::npos);
  EXPECT_GT(attribute(elements(group(svg, "case2-s1"), "rect", "frame")[0], "y"),
            attribute(elements(group(svg, "case1-fi"), "rect", "frame")[0], "y") + 250);
}

// --- Three laminates analysed for real, written where a person can render them. ---

mech::Material t300() {
  mech::Material m;
  m.name = "T300/5208";
  m.E1 = 181e9; m.E2 = 10.3e9; m.G12 = 7.17e9; m.nu12 = 0.28;
  m.alpha1 = 0.02e-6; m.alpha2 = 22.5e-6; m.beta1 = 0; m.beta2 = 0.6;
  mech::Strengths s;
  s.Xt = 1500e6; s.Xc = 1500e6; s.Yt = 40e6; s.Yc = 246e6; s.S = 68e6; s.ST = s.Yc / 2;
  s.e1t = s.Xt / m.E1; s.e1c = s.Xc / m.E1; s.e2t = s.Yt / m.E2; s.e2c = s.Yc / m.E2;
  s.g12u = s.S / m.G12;
  m.strengths = s;
  return m;
}

mech::Material scotchply() {
  mech::Material m;
  m.name = "Scotchply 1002";
  m.E1 = 38.6e9; m.E2 = 8.27e9; m.G12 = 4.14e9; m.nu12 = 0.26;
  m.alpha1 = 8.6e-6; m.alpha2 = 22.1e-6; m.beta1 = 0; m.beta2 = 0.6;
  mech::Strengths s;
  s.Xt = 1062e6; s.Xc = 610e6; s.Yt = 31e6; s.Yc = 118e6; s.S = 72e6; s.ST = s.Yc / 2;
  s.e1t = s.Xt / m.E1; s.e1c = s.Xc / m.E1; s.e2t = s.Yt / m.E2; s.e2c = s.Yc / m.E2;
  s.g12u = s.S / m.G12;
  m.strengths = s;
  return m;
}

struct Example {
  std::string file;
  std::string title;
  mech::Laminate laminate;
  mech::LoadCase load;
};

std::vector<Example> examples() {
  std::vector<Example> all;
  {  // The same laminates as the case files under tests/plots/.
    Example e{"quasi-isotropic", "quasi-isotropic plate, tension after cure", {}, {}};
    e.laminate.materials = {t300()};
    for (double angle : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
      e.laminate.plies.push_back({angle, 0.125e-3, 0, false});
    e.load = {"tension after cure", mech::Vec3(100e3, 0, 0), mech::Vec3::Zero(), 21, 177, {0}};
    all.push_back(e);
  }
  {
    Example e{"unsymmetric-moment", "unsymmetric cross-ply under a bending moment", {}, {}};
    e.laminate.materials = {t300()};
    for (double angle : {0.0, 0.0, 90.0, 90.0}) e.laminate.plies.push_back({angle, 0.125e-3, 0, false});
    e.load = {"bending moment Mx", mech::Vec3::Zero(), mech::Vec3(5, 0, 0), 21, 21, {0}};
    all.push_back(e);
  }
  {
    Example e{"sandwich", "sandwich panel: carbon and glass faces on a core", {}, {}};
    e.laminate.materials = {t300(), scotchply()};
    e.laminate.plies = {{0, 0.125e-3, 0, false},  {45, 0.125e-3, 1, false},
                        {-45, 0.125e-3, 1, false}, {0, 2e-3, -1, true},
                        {-45, 0.125e-3, 1, false}, {45, 0.125e-3, 1, false},
                        {0, 0.125e-3, 0, false}};
    e.load = {"bending after cure", mech::Vec3::Zero(), mech::Vec3(150, 0, 0), 21, 120, {0, 0}};
    all.push_back(e);
  }
  return all;
}

TEST(Svg, ExamplePlotsAreWellFormedXml) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xmllint";
  for (const Example& e : examples()) {
    SCOPED_TRACE(e.file);
    const mech::Response r = mech::analyse(e.laminate, e.load);
    Document doc{e.title, mech::UnitSystem::SI, &e.laminate, "", {&e.load}, {&r}};
    const std::string path = std::string(TORVISK_BINARY_DIR) + "/plot-" + e.file + ".svg";
    std::ofstream(path) << svg_of(doc);
    EXPECT_EQ(std::system(("xmllint --noout " + path).c_str()), 0);
  }
}

}  // namespace
}  // namespace torvisk::results
