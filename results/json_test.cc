#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "results/results.h"
#include "results/test_document.h"

namespace torvisk::results {
namespace {

using json = nlohmann::json;

json parsed(const Document& doc, const WriteOptions& options = {}) {
  std::ostringstream out;
  write_json(out, doc, options);
  return json::parse(out.str());
}

TEST(Json, WorkedCrossPlyKeysAndValues) {
  const testing::WorkedCase w = testing::worked_case();
  const json j = parsed(w.document());
  EXPECT_EQ(j["torvisk"], "1.0.0");
  EXPECT_EQ(j["title"], "cross-ply, tension after cure");
  EXPECT_EQ(j["units"]["stress"], "Pa");
  EXPECT_EQ(j["units"]["length"], "m");
  EXPECT_EQ(j["units"]["temperature"], "degC");
  EXPECT_EQ(j["units"]["load"], "N/m");
  EXPECT_EQ(j["units"]["moment"], "N*m/m");
  EXPECT_EQ(j["units"]["density"], "kg/m^3");
  EXPECT_EQ(j["materials"]["cf"]["E1"], 181e9);
  EXPECT_EQ(j["materials"]["cf"]["strengths"]["Yt"], 40e6);

  const json& lam = j["laminate"];
  EXPECT_EQ(lam["thickness"], 0.25e-3);
  EXPECT_EQ(lam["symmetric"], false);
  ASSERT_EQ(lam["plies"].size(), 2u);
  EXPECT_EQ(lam["plies"][1],
            json::parse(R"({"ply": 2, "angle": 90.0, "thickness": 0.000125, "material": "cf",
                            "core": false, "z_top": 0.0, "z_bottom": -0.000125})"));
  // Matrices row by row: A is 11e6, 12e6, ... by row and column.
  EXPECT_EQ(j["stiffness"]["A"][1][2], 23e6);
  EXPECT_EQ(j["stiffness"]["D"][2][0], 0.31);
  EXPECT_EQ(j["compliance"]["A'"][0][1], 24e6);
  EXPECT_EQ(j["compliance"]["D'"][2][2], 5 * 0.33);
  EXPECT_EQ(j["constants"]["Efy"], 31.87e9);
  EXPECT_EQ(j["constants"]["apparent"], true);

  ASSERT_EQ(j["load_cases"].size(), 1u);
  const json& lc = j["load_cases"][0];
  EXPECT_EQ(lc["name"], "tension");
  EXPECT_EQ(lc["N"], json::parse("[1000.0, 0.0, 0.0]"));
  EXPECT_EQ(lc["cure_temperature"], 177.0);
  EXPECT_EQ(lc["moisture"], json::parse(R"({"cf": 0.5})"));
  EXPECT_EQ(lc["resultants"]["M_moisture"], json::parse("[-0.5, 0.5, 0.0]"));
  EXPECT_EQ(lc["midplane"]["curvature"]["total"], json::parse("[2.625, -2.625, 0.0]"));
  EXPECT_EQ(lc["midplane"]["strain"]["environmental"], json::parse("[-3e-4, -3e-4, 0.0]"));

  // Top and bottom by default; ply 2's bottom face is face 2 of the fixture (22 MPa base).
  const json& faces = lc["plies"][1]["faces"];
  EXPECT_EQ(lc["plies"][1]["ply"], 2);
  EXPECT_FALSE(faces.contains("middle"));
  EXPECT_EQ(faces["bottom"]["z"], -0.125e-3);
  EXPECT_EQ(faces["bottom"]["stress_12"]["total"], json::parse("[22e6, 44e6, 66e6]"));
  EXPECT_EQ(faces["bottom"]["stress_12"]["expansional"], json::parse("[26e6, 52e6, 78e6]"));
  EXPECT_EQ(faces["bottom"]["stress_xy"]["mechanical"], json::parse("[-21e6, -42e6, -63e6]"));
  EXPECT_EQ(faces["bottom"]["strain_12"]["measured"], json::parse("[7e-4, 8e-4, 9e-4]"));
  EXPECT_EQ(faces["top"]["failure"]["tsai_wu"],
            json::parse(R"({"FI": 0.9, "SR": 1.111, "LF": 1.25, "mode": "matrix tension"})"));
  EXPECT_EQ(faces["top"]["failure"]["max_stress"]["LF"], 0.0);
  // Puck's entry alone names its inter-fibre mode and the fracture plane.
  EXPECT_EQ(lc["plies"][0]["faces"]["bottom"]["failure"]["puck"],
            json::parse(R"({"FI": 0.4, "SR": 2.5, "LF": 2.75, "mode": "matrix compression",
                            "iff": "C", "fracture_angle": 50.77})"));
  EXPECT_FALSE(faces["top"]["failure"]["hoffman"].contains("iff"));

  // An infinite strength ratio and a missing load factor are both null.
  const json& ply1_bottom = lc["plies"][0]["faces"]["bottom"]["failure"]["max_strain"];
  EXPECT_TRUE(ply1_bottom["SR"].is_null());
  EXPECT_TRUE(ply1_bottom["LF"].is_null());

  EXPECT_EQ(lc["first_ply_failure"]["max_strain"],
            json::parse(R"({"LF": 2.5, "MS": 1.0, "ply": 2, "face": "top", "mode": "matrix tension",
                            "ties": [{"ply": 2, "face": "bottom"}]})"));
  EXPECT_TRUE(lc["first_ply_failure"]["hashin"]["LF"].is_null());
  EXPECT_TRUE(lc["first_ply_failure"]["hashin"]["ply"].is_null());
  EXPECT_NEAR(lc["last_ply_failure"]["tsai_wu"]["MS"].get<double>(), 1.8, 1e-15);  // 3.5 / 1.25 - 1
  json tsai_wu_lpf = lc["last_ply_failure"]["tsai_wu"];
  tsai_wu_lpf.erase("MS");
  EXPECT_EQ(tsai_wu_lpf,
            json::parse(R"({"LPF": 3.5, "steps": [
                {"LF": 1.25, "plies": [2], "modes": ["matrix tension"]},
                {"LF": 3.5, "plies": [1], "modes": ["fibre tension"]}]})"));
  EXPECT_TRUE(lc["last_ply_failure"]["hashin"]["LPF"].is_null());
  EXPECT_TRUE(lc["last_ply_failure"]["hashin"]["MS"].is_null());
  // Factor 1.25: max stress fails ply 2 top at LF 0, MS = 0 / 1.25 - 1.
  EXPECT_EQ(j["critical"], json::parse(R"({"MS": -1.0, "load_case": "tension",
      "criterion": "max_stress", "ply": 2, "face": "top", "mode": "matrix tension"})"));
  // Signed off by Puck alone: 1.75 / 1.25 - 1.
  Document puck_only = w.document();
  puck_only.sign_off = {};
  puck_only.sign_off[static_cast<int>(mech::Criterion::puck)] = true;
  const json p = parsed(puck_only);
  EXPECT_EQ(p["critical"]["criterion"], "puck");
  EXPECT_NEAR(p["critical"]["MS"].get<double>(), 0.4, 1e-15);
}

TEST(Json, KeysInTheDocumentedOrder) {
  const testing::WorkedCase w = testing::worked_case();
  std::ostringstream out;
  write_json_line(out, w.document(), {});
  const std::string line = out.str();
  EXPECT_EQ(line.rfind(R"({"torvisk":"1.0.0","title":"cross-ply, tension after cure","units":)", 0),
            0u) << line.substr(0, 80);
  EXPECT_LT(line.find(R"("laminate":)"), line.find(R"("stiffness":)"));
  EXPECT_LT(line.find(R"("stiffness":)"), line.find(R"("compliance":)"));
  EXPECT_LT(line.find(R"("constants":)"), line.find(R"("load_cases":)"));
  EXPECT_EQ(line.find('\n'), line.size() - 1);
}

// Faces and axes as chosen; the failure keys only with strengths.
TEST(Json, ChosenFacesAndAxesAndNoFailureWithoutStrengths) {
  testing::WorkedCase w = testing::worked_case();
  w.response.has_failure = false;
  for (auto& ply : w.response.plies)
    for (auto& face : ply.faces) face.failure.reset();
  WriteOptions options;
  options.faces = {false, true, false};
  options.axes = Axes::xy;
  const json j = parsed(w.document(), options);
  const json& lc = j["load_cases"][0];
  const json& faces = lc["plies"][0]["faces"];
  EXPECT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces["middle"]["z"], 0.0625e-3);
  EXPECT_FALSE(faces["middle"].contains("stress_12"));
  EXPECT_EQ(faces["middle"]["stress_xy"]["total"], json::parse("[-11e6, -22e6, -33e6]"));
  EXPECT_FALSE(faces["middle"].contains("failure"));
  EXPECT_FALSE(lc.contains("first_ply_failure"));
  EXPECT_FALSE(lc.contains("last_ply_failure"));
}

TEST(Json, NumbersThatAreNotFiniteAreNull) {
  testing::WorkedCase w = testing::worked_case();
  w.response.constants.Ex = std::nan("");
  w.response.constants.nuxy = std::numeric_limits<double>::infinity();
  const json j = parsed(w.document());
  EXPECT_TRUE(j["constants"]["Ex"].is_null());
  EXPECT_TRUE(j["constants"]["nuxy"].is_null());
  EXPECT_EQ(j["constants"]["Ey"], 95.97e9);
}

// The filter's summary keeps the constants and the failure load factors only.
TEST(Json, SummaryLineKeepsConstantsAndLoadFactors) {
  const testing::WorkedCase w = testing::worked_case();
  WriteOptions options;
  options.summary = true;
  std::ostringstream out;
  write_json_line(out, w.document(), options);
  const json j = json::parse(out.str());
  EXPECT_FALSE(j.contains("stiffness"));
  EXPECT_FALSE(j.contains("laminate"));
  EXPECT_EQ(j["constants"]["Ex"], 95.97e9);
  const json& lc = j["load_cases"][0];
  json lfs = lc;  // the load factors; the margins are checked below
  for (const char* part : {"first_ply_failure", "last_ply_failure"})
    for (auto& [key, value] : lfs[part].items()) value.erase("MS");
  EXPECT_EQ(lfs, json::parse(R"({"name": "tension",
      "first_ply_failure": {"max_stress": {"LF": 0.0}, "max_strain": {"LF": 2.5},
                            "tsai_hill": {"LF": 1.5}, "tsai_wu": {"LF": 1.25},
                            "hoffman": {"LF": 1.2}, "hashin": {"LF": null}, "puck": {"LF": 1.75}},
      "last_ply_failure": {"max_stress": {"LPF": 4.5}, "max_strain": {"LPF": 2.5},
                           "tsai_hill": {"LPF": 4.25}, "tsai_wu": {"LPF": 3.5},
                           "hoffman": {"LPF": 3.7}, "hashin": {"LPF": null},
                           "puck": {"LPF": 5.25}}})"));
  // Margins at factor 1.25, by hand: LF / 1.25 - 1 (none without a load factor).
  const std::optional<double> first_ms[] = {-1.0, 1.0, 0.2, 0.0, -0.04, std::nullopt, 0.4};
  const std::optional<double> last_ms[] = {2.6, 1.0, 2.4, 1.8, 1.96, std::nullopt, 3.2};
  for (int c = 0; c < mech::kCriteria; ++c) {
    const char* key = mech::name(static_cast<mech::Criterion>(c));
    SCOPED_TRACE(key);
    for (auto [ms, of] : {std::pair{first_ms[c], lc["first_ply_failure"][key]},
                          std::pair{last_ms[c], lc["last_ply_failure"][key]}}) {
      if (ms) {
        EXPECT_NEAR(of["MS"].get<double>(), *ms, 1e-12);
      } else {
        EXPECT_TRUE(of["MS"].is_null());
      }
    }
  }
  EXPECT_EQ(j["critical"]["MS"], -1.0);  // --summary keeps the critical margin
}

// The filter's line and the indented file hold the same value; names are escaped.
TEST(Json, LineAndIndentedFileAgree) {
  testing::WorkedCase w = testing::worked_case();
  w.load.name = "say \"tension\"\tand \\ more\n";
  std::ostringstream line, indented;
  write_json_line(line, w.document(), {});
  write_json(indented, w.document(), {});
  const json a = json::parse(line.str());
  EXPECT_EQ(a, json::parse(indented.str()));
  EXPECT_EQ(a["load_cases"][0]["name"], "say \"tension\"\tand \\ more\n");
  // A whole number stays a double when read back.
  EXPECT_TRUE(a["load_cases"][0]["N"][0].is_number_float());
}

TEST(Json, UnitNamesOfTheInchPoundSystem) {
  testing::WorkedCase w = testing::worked_case();
  Document doc = w.document();
  doc.units = mech::UnitSystem::US;
  const json j = parsed(doc);
  EXPECT_EQ(j["units"], json::parse(R"({"system": "US", "stress": "psi", "length": "in",
      "temperature": "degF", "load": "lbf/in", "moment": "lbf*in/in", "curvature": "1/in",
      "density": "lb/in^3", "moisture": "percent"})"));
}

std::string indented(const Document& doc, const WriteOptions& options) {
  std::ostringstream out;
  write_json(out, doc, options);
  return out.str();
}

// The indented file is written straight from the document, byte for byte what the tree of
// values dumps with two blanks a level: every choice of faces, axes and summary; names with
// every control character, quotes, backslashes and UTF-8; empty arrays and objects.
TEST(Json, IndentedFileIsTheTreeDumped) {
  std::string control;
  for (char c = 1; c < 0x20; ++c) control += c;
  struct Variant {
    const char* what;
    std::string title;
    std::array<bool, 3> faces;
    Axes axes;
    bool summary;
    bool failure;
    bool empty;  // no load cases, no materials' strengths
  };
  const Variant variants[] = {
      {"defaults", "cross-ply", {true, false, true}, Axes::both, false, true, false},
      {"every face, 1-2 axes", "say \"hi\" \\ " + control + "\x7f end",
       {true, true, true}, Axes::a12, false, true, false},
      {"middle only, x-y axes, no failure", "plaque \xc3\xa9paisse \xe2\x88\x91 \xf0\x9f\x98\x80",
       {false, true, false}, Axes::xy, false, false, false},
      {"summary", "summary", {true, false, true}, Axes::both, true, true, false},
      {"nothing loaded", "", {true, false, true}, Axes::both, false, true, true},
  };
  for (const Variant& v : variants) {
    testing::WorkedCase w = testing::worked_case();
    w.load.name = v.title + " load";
    w.laminate.materials[0].name = "cf " + v.title;
    if (!v.failure) {
      w.response.has_failure = false;
      for (auto& ply : w.response.plies)
        for (auto& face : ply.faces) face.failure.reset();
    }
    Document doc = w.document();
    doc.title = v.title;
    if (v.empty) {
      w.laminate.materials[0].strengths.reset();
      doc.loads.clear();
      doc.responses.clear();
    }
    WriteOptions options;
    options.faces = v.faces;
    options.axes = v.axes;
    options.summary = v.summary;
    const std::string expected = to_json(doc, options).dump(2) + "\n";
    EXPECT_EQ(indented(doc, options), expected) << v.what;
  }
  // Hand-checked: the empty array of load cases and how a name's control characters look.
  testing::WorkedCase w = testing::worked_case();
  Document doc = w.document();
  doc.title = "a\bb\fc\x01" "d";
  doc.loads.clear();
  doc.responses.clear();
  const std::string text = indented(doc, {});
  EXPECT_NE(text.find("\n  \"title\": \"a\\bb\\fc\\u0001d\",\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  \"load_cases\": [],\n  \"critical\": null\n}\n"), std::string::npos) << text;
}

// Where the tree would keep one of two equal keys or refuse the text, the file still comes
// from the tree: one member per material name, and the same error for bytes that are not UTF-8.
TEST(Json, IndentedFileKeepsTheTreesWaysWithRepeatedNamesAndBadBytes) {
  testing::WorkedCase w = testing::worked_case();
  w.laminate.materials.push_back(w.laminate.materials[0]);
  w.load.moisture = {0.5, 0.25};
  const Document doc = w.document();
  const std::string text = indented(doc, {});
  EXPECT_EQ(text, to_json(doc, {}).dump(2) + "\n");
  EXPECT_EQ(json::parse(text)["load_cases"][0]["moisture"], json::parse(R"({"cf": 0.25})"));

  testing::WorkedCase bad = testing::worked_case();
  Document latin1 = bad.document();
  latin1.title = "\xe9paisse";
  std::ostringstream out;
  EXPECT_THROW(write_json(out, latin1, {}), nlohmann::json::parse_error);
}

}  // namespace
}  // namespace torvisk::results
