// A case written as TOML reads back as the same case: shorthand or ply
// tables, strengths, moisture by material.
#include "cases/case_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cases/case_reader.h"

namespace torvisk::cases {
namespace {

void expect_same(const Case& a, const Case& b) {
  EXPECT_EQ(a.units, b.units);
  EXPECT_EQ(a.title, b.title);
  ASSERT_EQ(a.laminate.materials.size(), b.laminate.materials.size());
  for (std::size_t k = 0; k < a.laminate.materials.size(); ++k) {
    const mech::Material &x = a.laminate.materials[k], &y = b.laminate.materials[k];
    EXPECT_EQ(x.name, y.name);
    EXPECT_EQ(x.E1, y.E1);
    EXPECT_EQ(x.nu12, y.nu12);
    EXPECT_EQ(x.alpha1, y.alpha1);
    EXPECT_EQ(x.beta2, y.beta2);
    ASSERT_EQ(bool(x.strengths), bool(y.strengths));
    if (x.strengths) {
      EXPECT_EQ(x.strengths->Yc, y.strengths->Yc);
      EXPECT_EQ(x.strengths->e2t, y.strengths->e2t);
      EXPECT_EQ(x.strengths->F12_star, y.strengths->F12_star);
      EXPECT_EQ(x.strengths->puck_p_plus, y.strengths->puck_p_plus);
      EXPECT_EQ(x.strengths->puck_p_minus, y.strengths->puck_p_minus);
    }
  }
  ASSERT_EQ(a.laminate.plies.size(), b.laminate.plies.size());
  for (std::size_t k = 0; k < a.laminate.plies.size(); ++k) {
    EXPECT_EQ(a.laminate.plies[k].angle, b.laminate.plies[k].angle);
    EXPECT_EQ(a.laminate.plies[k].thickness, b.laminate.plies[k].thickness);
    EXPECT_EQ(a.laminate.plies[k].material, b.laminate.plies[k].material);
    EXPECT_EQ(a.laminate.plies[k].core, b.laminate.plies[k].core);
  }
  ASSERT_EQ(a.loads.size(), b.loads.size());
  for (std::size_t k = 0; k < a.loads.size(); ++k) {
    EXPECT_EQ(a.loads[k].name, b.loads[k].name);
    EXPECT_EQ(a.loads[k].N, b.loads[k].N);
    EXPECT_EQ(a.loads[k].M, b.loads[k].M);
    EXPECT_EQ(a.loads[k].temperature, b.loads[k].temperature);
    EXPECT_EQ(a.loads[k].cure_temperature, b.loads[k].cure_temperature);
    EXPECT_EQ(a.loads[k].moisture, b.loads[k].moisture);
  }
}

Case round_trip(const Case& c) {
  std::ostringstream out;
  write_case_toml(out, c, "written by the test");
  return read_case_toml(out.str(), "back.toml");
}

TEST(CaseWriter, UniformLaminateAsShorthand) {
  const Case c = read_case_toml(R"(units = "SI"
title = "a \"quoted\" title"
[materials.cf]
library = "T300/5208"
F12_star = -0.25
puck_p_minus = 0.2
[laminate]
layup = "[0/±45/C]s"
core = { thickness = 0.01 }
[[load]]
name = "cool-down"
N = [1e3, -2.5, 0.1]
temperature = 21
cure_temperature = 177
moisture = 0.3
)", "in.toml");
  // Puck's inclinations: one typed, the other the library's carbon/epoxy value.
  EXPECT_EQ(c.laminate.materials[0].strengths->puck_p_minus, 0.2);
  EXPECT_EQ(c.laminate.materials[0].strengths->puck_p_plus, 0.35);
  std::ostringstream out;
  write_case_toml(out, c);
  EXPECT_NE(out.str().find("layup = \"[0/45/-45/C/-45/45/0]\"\n"), std::string::npos) << out.str();
  expect_same(c, round_trip(c));
}

TEST(CaseWriter, MixedPliesAsTables) {
  const Case c = read_case_toml(R"(units = "US"
[materials."glass fibre"]
library = "Scotchply 1002"
[materials.k]
E1 = 11.02e6
E2 = 0.8e6
G12 = 0.334e6
nu12 = 0.34
[laminate]
[[laminate.ply]]
angle = 12.5
thickness = 0.005
material = "glass fibre"
[[laminate.ply]]
core = true
thickness = 0.25
[[laminate.ply]]
angle = -0.1
thickness = 0.0052
material = "k"
[[load]]
M = [0.5, 0, 0]
moisture = { k = 1.5 }
)", "in.toml");
  expect_same(c, round_trip(c));
}

}  // namespace
}  // namespace torvisk::cases

namespace torvisk::cases {
namespace {

// Names come from file names, which may hold any byte: what TOML cannot hold raw is escaped
// in strings (U+007F too) or replaced (a stray byte; a line end in the comment), so the file
// reads back.
TEST(CaseWriter, EscapesWhatTomlCannotHold) {
  Case c = read_case_toml(R"(units = "SI"
[materials.cf]
library = "T300/5208"
[laminate]
layup = "[0/90]"
[[load]]
N = [1e3, 0, 0]
)", "in.toml");
  c.title = "plate\x7F\x01.lam";
  c.loads[0].name = "hot\nday\xFF.lod";
  c.laminate.materials[0].name = "c\x7F" "f";
  std::ostringstream out;
  write_case_toml(out, c, "converted from " + c.title + ", " + c.loads[0].name);
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("# converted from plate\xEF\xBF\xBD\xEF\xBF\xBD.lam, hot\xEF\xBF\xBD" "day\xEF\xBF\xBD.lod\n", 0),
            0u) << text;
  EXPECT_NE(text.find("title = \"plate\\u007F\\u0001.lam\"\n"), std::string::npos) << text;
  const Case back = read_case_toml(text, "back.toml");
  EXPECT_EQ(back.title, "plate\x7F\x01.lam");
  EXPECT_EQ(back.loads[0].name, "hot\nday\xEF\xBF\xBD.lod");
  EXPECT_EQ(back.laminate.materials[0].name, "c\x7F" "f");
}

}  // namespace
}  // namespace torvisk::cases
