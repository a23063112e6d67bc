#include <gtest/gtest.h>

#include <array>
#include <cmath>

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
TEST(CALCENG, ZeroThicknessGivesInfiniteModuli) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_plies(*s, {{0, 0.0f}});
  analyse_load_case(*s);
  EXPECT_EQ(0.0f, s->HTOT);
  for (int i : {1, 2, 3, 6, 7, 8}) EXPECT_TRUE(std::isinf(s->ENGC(i))) << i;
}

TEST(CALCENG, LaminateOfOnlyACoreHasIdentityCompliance) {
  auto s = fresh_state();
  s->ANSCORE = 'Y';
  s->ICORE = 1;
  set_plies(*s, {{0, 0.5f}});
  analyse_load_case(*s);
  // [A] = [D] = 0: MINV3 passes over every column and leaves the identity.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(1.0f, s->APRM(i, i));
    EXPECT_EQ(1.0f, s->DPRM(i, i));
  }
  EXPECT_EQ(2.0f, s->ENGC(1));  // 1 / (1 * HTOT)
  EXPECT_EQ(0.0f, s->ENGC(4));
}

TEST(CALCENG, ZeroFibreModulusRunsThrough) {
  auto s = fresh_state();
  Material broken = kCarbon;
  broken.e1 = 0;  // delta = 1 - inf: Q11, Q22, Q12 become -0, Q66 survives
  set_material(*s, 1, broken);
  set_plies(*s, {{0, 0.2f}});
  s->NMECH(3) = 1000.0f;
  analyse_load_case(*s);
  EXPECT_NEAR(broken.g12, s->ENGC(3), 1e-5 * broken.g12);
  const double shear_strain = 1000.0 / (double(broken.g12) * 0.2f);
  EXPECT_NEAR(shear_strain, s->EPS0(3), 1e-5 * shear_strain);
}

}  // namespace
}  // namespace torvisk
