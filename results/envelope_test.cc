// The envelope writers on a small envelope made by hand: four rays, two
// criteria, one open ray and one that the fixed part already fails.
#include "results/envelope.h"

#include <cmath>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "results/svg_reading.h"

namespace torvisk::results {
namespace {

using mech::Criterion;
using mech::EnvelopePoint;
using mech::Face;
using mech::Mode;

EnvelopePoint at(double phi, std::optional<double> lambda, double x, double y, int ply, Face face,
                 Mode mode) {
  EnvelopePoint p;
  p.phi = phi;
  p.lambda = lambda;
  p.x = x;
  p.y = y;
  p.at = {ply, face};
  p.mode = mode;
  return p;
}

struct Handmade {
  mech::LoadCase load;
  mech::Envelope envelope;
  EnvelopeDocument document() const { return {"handmade", mech::UnitSystem::SI, &load, &envelope}; }
};

Handmade handmade() {
  Handmade h;
  h.load.name = "lc";
  h.load.N = mech::Vec3(100, 50, 7);
  h.load.M = mech::Vec3(0, 1, 0);
  h.load.temperature = 20;
  h.load.cure_temperature = 120;
  mech::Envelope& e = h.envelope;
  e.plane = {mech::Resultant::Nx, mech::Resultant::Ny};
  e.N_fixed = mech::Vec3(0, 0, 7);
  e.M_fixed = mech::Vec3(0, 1, 0);
  e.rays = 4;
  e.criteria = {Criterion::max_stress, Criterion::tsai_wu};
  e.curves = {{at(0, 2000, 2000, 0, 1, Face::top, Mode::fibre_tension),
               at(90, 500, 0, 500, 2, Face::bottom, Mode::matrix_tension),
               at(180, 1500, -1500, 0, 1, Face::top, Mode::fibre_compression),
               at(270, 250, 0, -250, 2, Face::top, Mode::matrix_compression)},
              {at(0, 1800, 1800, 0, 1, Face::top, Mode::fibre_tension),
               at(90, std::nullopt, 0, 0, 0, Face::top, Mode::fibre_tension),
               at(180, 1200, -1200, 0, 1, Face::bottom, Mode::fibre_compression),
               at(270, 0, 0, 0, 2, Face::top, Mode::shear)}};
  return h;
}

TEST(EnvelopeText, TableOfRaysAndTheLeastOfEachCriterion) {
  std::ostringstream out;
  write_envelope_text(out, handmade().document());
  EXPECT_EQ(out.str(),
            "Failure envelope: handmade\n"
            "  plane       Nx [N/m], Ny [N/m]\n"
            "  load case   lc (its Nx and Ny set aside)\n"
            "  fixed part  N = [0, 0, 7] N/m, M = [0, 1, 0] N*m/m\n"
            "              with the residual stresses of 20 degC after a cure at 120 degC\n"
            "  failure     first ply, 4 rays: (Nx, Ny) = λ·(cos φ, sin φ)\n"
            "\n"
            "  φ [deg]  max stress     Tsai-Wu\n"
            "        0        2000        1800\n"
            "       90         500        none\n"
            "      180        1500        1200\n"
            "      270         250           0\n"
            "\n"
            "least λ per criterion\n"
            "  criterion           λ  φ [deg]         Nx         Ny  ply  face    mode\n"
            "  max stress        250      270          0       -250    2  top     matrix compression\n"
            "  Tsai-Wu             0      270          0          0    2  top     shear\n");
}

TEST(EnvelopeCsv, OneRowPerCriterionAndRayAnOpenRayEmpty) {
  std::ostringstream out;
  write_envelope_csv(out, handmade().document());
  EXPECT_EQ(out.str(),
            "criterion,phi [deg],lambda,x [N/m],y [N/m],ply,face,mode\n"
            "max_stress,0,2000,2000,0,1,top,fibre tension\n"
            "max_stress,90,500,0,500,2,bottom,matrix tension\n"
            "max_stress,180,1500,-1500,0,1,top,fibre compression\n"
            "max_stress,270,250,0,-250,2,top,matrix compression\n"
            "tsai_wu,0,1800,1800,0,1,top,fibre tension\n"
            "tsai_wu,90,,,,,,\n"
            "tsai_wu,180,1200,-1200,0,1,bottom,fibre compression\n"
            "tsai_wu,270,0,0,0,2,top,shear\n");
}

TEST(EnvelopeJson, KeysAsDocumentedAndAnOpenRayNull) {
  const nlohmann::ordered_json j = envelope_json(handmade().document());
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"torvisk", "title", "plane", "units", "load_case",
                                            "fixed", "rays", "last_ply", "envelopes"}));
  EXPECT_EQ(j["plane"], nlohmann::ordered_json::array({"Nx", "Ny"}));
  EXPECT_EQ(j["units"]["load"], "N/m");
  EXPECT_EQ(j["units"]["density"], "kg/m^3");
  EXPECT_EQ(j["load_case"], "lc");
  EXPECT_EQ(j["fixed"].dump(), R"({"N":[0.0,0.0,7.0],"M":[0.0,1.0,0.0]})");
  EXPECT_EQ(j["rays"], 4);
  EXPECT_TRUE(j["last_ply"].is_null());
  EXPECT_EQ(j["envelopes"]["max_stress"][1].dump(),
            R"({"phi":90.0,"lambda":500.0,"x":0.0,"y":500.0,"ply":2,"face":"bottom","mode":"matrix tension"})");
  EXPECT_EQ(j["envelopes"]["tsai_wu"][1].dump(),
            R"({"phi":90.0,"lambda":null,"x":null,"y":null,"ply":null,"face":null,"mode":null})");
  EXPECT_EQ(j["envelopes"].size(), 2u);
}

// --- the plot, read back from its own coordinates -------------------------

std::string svg_of(const EnvelopeDocument& doc) {
  std::ostringstream out;
  write_envelope_svg(out, doc);
  return out.str();
}

using testing::tick_value;

// value -> pixel from the first and last tick label of an axis.
struct ReadAxis {
  double v0, p0, v1, p1;
  double value(double pixel) const { return v0 + (pixel - p0) / (p1 - p0) * (v1 - v0); }
};

ReadAxis read_axis(const std::string& svg, const std::string& cls, const std::string& coordinate,
                   double offset) {
  const std::regex re("<text class=\"" + cls + "\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>([^<]*)<");
  std::vector<std::pair<double, double>> ticks;  // pixel, value
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it)
    ticks.emplace_back(std::stod((*it)[coordinate == "x" ? 1 : 2]) - offset, tick_value((*it)[3]));
  EXPECT_GE(ticks.size(), 2u);
  return {ticks.front().second, ticks.front().first, ticks.back().second, ticks.back().first};
}

// The path of one criterion: its subpaths, each a list of points in pixels, and whether it closes.
struct ReadPath {
  std::vector<std::vector<std::pair<double, double>>> runs;
  bool closed = false;
};

ReadPath read_path(const std::string& svg, const std::string& criterion) {
  const std::regex re("<path class=\"envelope " + criterion + "\" d=\"([^\"]*)\"");
  std::smatch m;
  ReadPath out;
  if (!std::regex_search(svg, m, re)) {
    ADD_FAILURE() << "no curve for " << criterion;
    return out;
  }
  std::istringstream d(m[1]);
  std::string op;
  while (d >> op) {
    if (op == "Z") {
      out.closed = true;
      continue;
    }
    double x, y;
    d >> x >> y;
    if (op == "M") out.runs.emplace_back();
    out.runs.back().emplace_back(x, y);
  }
  return out;
}

TEST(EnvelopeSvg, CurvesStandWhereTheAxesSayTheirPointsAre) {
  const Handmade h = handmade();
  const std::string svg = svg_of(h.document());
  const ReadAxis x = read_axis(svg, "xtick", "x", 0);
  const ReadAxis y = read_axis(svg, "ytick", "y", 4);  // a label's baseline is 4 px below its tick

  // Every ray closed: one run through the four points in order, closed.
  const ReadPath max_stress = read_path(svg, "max_stress");
  ASSERT_EQ(max_stress.runs.size(), 1u);
  EXPECT_TRUE(max_stress.closed);
  ASSERT_EQ(max_stress.runs[0].size(), 4u);
  const double expected[4][2] = {{2000, 0}, {0, 500}, {-1500, 0}, {0, -250}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(x.value(max_stress.runs[0][k].first), expected[k][0], 10);
    EXPECT_NEAR(y.value(max_stress.runs[0][k].second), expected[k][1], 10);
  }

  // The open ray at 90 degrees leaves a gap: one open run from 180 round to 0.
  const ReadPath tsai_wu = read_path(svg, "tsai_wu");
  EXPECT_FALSE(tsai_wu.closed);
  ASSERT_EQ(tsai_wu.runs.size(), 1u);
  ASSERT_EQ(tsai_wu.runs[0].size(), 3u);
  EXPECT_NEAR(x.value(tsai_wu.runs[0][0].first), -1200, 10);
  EXPECT_NEAR(y.value(tsai_wu.runs[0][1].second), 0, 10);  // lambda 0: the origin
  EXPECT_NEAR(x.value(tsai_wu.runs[0][1].first), 0, 10);
  EXPECT_NEAR(x.value(tsai_wu.runs[0][2].first), 1800, 10);

  // The axes cross at the origin; the load case's own point (100, 50) is marked.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("class=\"axis x-axis\" x1=\"[-0-9.]+\" y1=\"([-0-9.]+)\"")));
  EXPECT_NEAR(y.value(std::stod(m[1])), 0, 1);
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("class=\"axis y-axis\" x1=\"([-0-9.]+)\"")));
  EXPECT_NEAR(x.value(std::stod(m[1])), 0, 1);
  ASSERT_TRUE(std::regex_search(
      svg, m, std::regex("<g class=\"load-point\">\n<circle cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\"")));
  EXPECT_NEAR(x.value(std::stod(m[1])), 100, 10);
  EXPECT_NEAR(y.value(std::stod(m[2])), 50, 10);

  // Units on the axes, the criteria in the legend.
  EXPECT_NE(svg.find(">Nx [N/m]</text>"), std::string::npos);
  EXPECT_NE(svg.find(">Ny [N/m]</text>"), std::string::npos);
  EXPECT_NE(svg.find("class=\"legend-label\" x=\"644.00\" y=\"78.00\">max stress<"), std::string::npos);
  EXPECT_NE(svg.find(">Tsai-Wu</text>"), std::string::npos);
}

// A point between two open rays is a dot, not an invisible one-point run; large
// loads read in kN/m.
TEST(EnvelopeSvg, LonePointIsADotAndLargeLoadsTakeAPrefix) {
  Handmade h = handmade();
  for (EnvelopePoint& p : h.envelope.curves[0]) {
    p.x *= 100;
    p.y *= 100;
    *p.lambda *= 100;
  }
  h.envelope.curves[1][0].lambda.reset();
  h.envelope.curves[1][2].lambda.reset();
  const std::string svg = svg_of(h.document());
  EXPECT_NE(svg.find(">Nx [kN/m]</text>"), std::string::npos);
  const ReadPath tsai_wu = read_path(svg, "tsai_wu");
  EXPECT_EQ(tsai_wu.runs.size(), 1u);  // the point at 270 degrees
  EXPECT_EQ(std::regex_search(svg, std::regex("<circle class=\"envelope-dot tsai_wu\"")), true);
  const ReadAxis x = read_axis(svg, "xtick", "x", 0);
  const ReadPath max_stress = read_path(svg, "max_stress");
  EXPECT_NEAR(x.value(max_stress.runs[0][0].first), 200, 1);  // 200 000 N/m in kN/m
}

}  // namespace
}  // namespace torvisk::results
