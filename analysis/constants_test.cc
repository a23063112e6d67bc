#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/test_laminate.h"

namespace torvisk {
namespace {

using namespace torvisk::testing;

void expect_constants(const std::array<double, 8>& expected, const AnalysisState& s) {
  const char* names[8] = {"EsubX", "EsubY", "GsubXY", "NUsubXY", "NUsubYX", "EflexX", "EflexY", "Gflex"};
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(expected[i], s.ENGC(i + 1), 1e-5 * std::fabs(expected[i])) << names[i];
}

AnalysisState& one_ply(std::unique_ptr<AnalysisState>& s, const Material& m, float theta) {
  s = fresh_state();
  set_material(*s, 1, m);
  set_plies(*s, {{theta, 0.2f}});
  analyse_load_case(*s);
  return *s;
}

// The Poisson ratios divide by the compliance of their own loading
// direction: a 0-degree ply reports its major ratio as NUsubXY.
TEST(CALCENG, OnePlyAtZeroDegreesGivesItsOwnConstants) {
  std::unique_ptr<AnalysisState> s;
  const Material& m = kCarbon;
  const double minor = double(m.nu12) * m.e2 / m.e1;
  expect_constants({m.e1, m.e2, m.g12, m.nu12, minor, m.e1, m.e2, m.g12}, one_ply(s, m, 0));
}

TEST(CALCENG, OnePlyAtNinetyDegreesSwapsTheDirections) {
  std::unique_ptr<AnalysisState> s;
  const Material& m = kCarbon;
  const double minor = double(m.nu12) * m.e2 / m.e1;
  expect_constants({m.e2, m.e1, m.g12, minor, m.nu12, m.e2, m.e1, m.g12}, one_ply(s, m, 90));
}

TEST(CALCENG, IsotropicPlyAtAnyAngle) {
  const double e = 70.0e9, nu = 0.33, g = e / (2 * (1 + nu));
  for (float theta : {0.0f, 30.0f, -60.0f}) {
    std::unique_ptr<AnalysisState> s;
    SCOPED_TRACE(theta);
    expect_constants({e, e, g, nu, nu, e, e, g},
                     one_ply(s, Material{float(e), float(e), float(g), float(nu)}, theta));
  }
}

// Zero divisors: nothing traps, IEEE values flow on into the results.
// A laminate without stiffness (plies of zero thickness, only a core, a
// material whose moduli vanish) has no compliance: every constant, mid-plane
// strain and ply strain and stress derived from it is NaN, never a value
// made up from an identity compliance.
TEST(CALCENG, LaminateWithoutStiffnessGivesNaNEverywhere) {
  Material no_fibre = kCarbon;
  no_fibre.e1 = 0;  // delta = 1 - inf: Q11, Q22, Q12 become -0, only Q66 is left
  struct Row {
    const char* name;
    Material material;
    std::vector<Ply> plies;
    bool core;
  };
  const Row rows[] = {
      {"zero thickness", kCarbon, {{0, 0.0f}, {45, 0.0f}}, false},
      {"only a core", kCarbon, {{0, 0.5f}}, true},
      {"zero fibre modulus", no_fibre, {{0, 0.2f}}, false},
      {"all moduli zero", Material{0, 0, 0, 0}, {{0, 0.2f}, {90, 0.2f}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto s = fresh_state();
    set_material(*s, 1, row.material);
    set_plies(*s, row.plies);
    if (row.core) {
      s->ANSCORE = 'Y';
      s->ICORE = 1;
    }
    s->NMECH(1) = 1000.0f;
    s->MMECH(3) = 5.0f;
    analyse_load_case(*s);
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(std::isnan(s->ENGC(i))) << "ENGC " << i;
    for (int i = 1; i <= 3; ++i) {
      EXPECT_TRUE(std::isnan(s->EPS0(i))) << "EPS0 " << i;
      EXPECT_TRUE(std::isnan(s->CURV(i))) << "CURV " << i;
      EXPECT_TRUE(std::isnan(s->E12MC(1, i))) << "E12MC " << i;
      EXPECT_TRUE(std::isnan(s->E12TT(1, i))) << "E12TT " << i;
    }
  }
}

}  // namespace
}  // namespace torvisk
