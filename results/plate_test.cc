// The plate's writers: the JSON object's keys and nulls, the text's notes,
// and the contour plot's panels, for a plate response typed in by hand.
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "results/format.h"
#include "results/results.h"
#include "results/test_document.h"

namespace torvisk::results {
namespace {

// The worked [0/90] case on a 0.5 m by 0.3 m plate: load case "tension" does
// not buckle it (no factor), there is no density (no frequencies), and a
// pressure gives a bending point at the centre.
struct PlateCase {
  testing::WorkedCase w = testing::worked_case();
  mech::Plate plate;
  mech::PlateResponse response;
  PlateCase() {
    plate.a = 0.5, plate.b = 0.3, plate.terms = 4;
    plate.pressure = 1000;
    response.reduced_stiffness = true;
    response.materials_without_density = {0};
    response.core_without_density = true;
    response.buckling = {mech::Buckling{}};
    mech::Bending b;
    b.pressure = 1000;
    b.w_max = -2.5e-3, b.x = 0.25, b.y = 0.15;
    b.M = mech::Vec3(-10, -20, 0.5);
    b.response = w.response;
    b.amplitudes = Eigen::VectorXd::Zero(16);
    b.amplitudes[0] = -2.5e-3;  // (1, 1) alone: its largest at the centre
    response.bending = b;
  }
  Document document() const {
    Document d = w.document();
    d.plate = &plate;
    d.plate_response = &response;
    return d;
  }
};

TEST(PlateJson, KeysInTheDocumentedOrderWithNulls) {
  const PlateCase p;
  std::ostringstream out;
  write_plate_json(out, p.document(), WriteOptions{});
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(out.str());
  std::vector<std::string> top, plate;
  for (const auto& [key, value] : j.items()) top.push_back(key);
  for (const auto& [key, value] : j["plate"].items()) plate.push_back(key);
  EXPECT_EQ(top, (std::vector<std::string>{"torvisk", "title", "units", "plate"}));
  EXPECT_EQ(plate, (std::vector<std::string>{"a", "b", "edges", "terms", "reduced_stiffness", "mass_per_area",
                                             "buckling", "frequencies", "note", "bending"}));
  EXPECT_EQ(j["plate"]["terms"], 4);
  EXPECT_EQ(j["plate"]["reduced_stiffness"], true);
  EXPECT_TRUE(j["plate"]["mass_per_area"].is_null());
  EXPECT_EQ(j["plate"]["buckling"][0],
            nlohmann::ordered_json::parse(R"({"load_case": "tension", "lambda": null, "m": null, "n": null})"));
  EXPECT_TRUE(j["plate"]["frequencies"].is_null());
  EXPECT_EQ(j["plate"]["note"], "material cf and the core have no density");
  const auto& bending = j["plate"]["bending"];
  EXPECT_EQ(bending["w_max"], -2.5e-3);
  EXPECT_EQ(bending["M"], nlohmann::ordered_json::parse("[-10.0, -20.0, 0.5]"));
  EXPECT_EQ(bending["plies"].size(), 2u);
  EXPECT_TRUE(bending.contains("first_ply_failure"));
}

TEST(PlateJson, AnalyseGivesThePlateAfterTheLoadCases) {
  const PlateCase p;
  const nlohmann::ordered_json j = to_json(p.document(), WriteOptions{});
  EXPECT_EQ(std::prev(j.end()).key(), "plate");
  EXPECT_EQ(j["plate"]["a"], 0.5);
  const PlateCase bare;
  Document without = bare.w.document();
  EXPECT_FALSE(to_json(without, WriteOptions{}).contains("plate"));
}

TEST(PlateText, SaysWhatIsMissingAndWhy) {
  const PlateCase p;
  std::ostringstream out;
  write_plate_text(out, p.document(), WriteOptions{});
  const std::string text = out.str();
  EXPECT_NE(text.find("Plate: a = 0.5 m (x), b = 0.3 m (y), simply supported on all four edges (SSSS), "
                      "4 terms each way\n"),
            std::string::npos);
  EXPECT_NE(text.find("  reduced stiffness: [B] is not zero, so the plate bends with D* = D - B A^-1 B\n"),
            std::string::npos);
  EXPECT_NE(text.find("    load case 1 tension: none (nothing compresses the plate)\n"), std::string::npos);
  EXPECT_NE(text.find("  natural frequencies: none, material cf and the core have no density\n"),
            std::string::npos);
  EXPECT_NE(text.find("    largest deflection w = -2.500e-03 m at x = 0.25 m, y = 0.15 m\n"), std::string::npos);
  EXPECT_NE(text.find("  pressure at first-ply failure: "), std::string::npos);
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    EXPECT_LE(display_width(std::string_view(text).substr(at, end - at)), 100);
  }
}

// The deflection's panel only (nothing buckles), its largest marked at the
// plate's centre: the 0.5 m by 0.3 m plate drawn 500 by 300 px, 84 px from
// the left, its map 40 px below the panel's top at 20 px.
TEST(PlateSvg, OnePanelPerMapWithTheLargestMarked) {
  const PlateCase p;
  std::ostringstream out;
  write_plate_svg(out, p.document());
  const std::string svg = out.str();
  std::size_t panels = 0;
  for (std::size_t at = svg.find("<g class=\"panel\">"); at != std::string::npos;
       at = svg.find("<g class=\"panel\">", at + 1))
    ++panels;
  EXPECT_EQ(panels, 1u);
  EXPECT_NE(svg.find("<circle class=\"marker\" cx=\"334.00\" cy=\"210.00\""), std::string::npos);
  EXPECT_NE(svg.find("deflection w under 1000 Pa: largest -2.500e-03 m at (0.25, 0.15)"), std::string::npos);
  EXPECT_EQ(svg.compare(svg.size() - 7, 7, "</svg>\n"), 0);
}

}  // namespace
}  // namespace torvisk::results
