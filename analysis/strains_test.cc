#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/analysis.h"
#include "analysis/test_laminate.h"

namespace torvisk {
namespace {

using namespace torvisk::testing;

std::vector<Ply> mirrored(const std::vector<Ply>& upper_half) {
  std::vector<Ply> plies = upper_half;
  plies.insert(plies.end(), upper_half.rbegin(), upper_half.rend());
  return plies;
}

std::unique_ptr<AnalysisState> symmetric_laminate(const std::vector<Ply>& plies) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_material(*s, 2, kGlass);
  s->ANSSYM = 'Y';
  set_plies(*s, plies);
  return s;
}

// ---- CASTXY: evaluation points ----------------------------------------------

// Under pure bending of an uncoupled laminate the mid-plane strains are 0 and
// ply k's strain is d * curvature exactly, which shows its evaluation point.
TEST(CASTXY, FourPliesOfAnEighthAreEvaluatedAtTheirOuterFaces) {
  auto s = symmetric_laminate({{0, 0.125f}, {90, 0.125f}, {90, 0.125f}, {0, 0.125f}});
  s->MMECH(1) = 10.0f;
  analyse_load_case(*s);
  const float expected[4] = {0.25f, 0.125f, -0.125f, -0.25f};
  for (int k = 1; k <= 4; ++k)
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(expected[k - 1] * s->CURVMC(c), s->EXYMC(k, c)) << "ply " << k << ", " << c;
}

TEST(CASTXY, MiddlePlyOfAnOddSymmetricLaminateIsEvaluatedAtItsUpperFace) {
  auto s = symmetric_laminate({{0, 0.1f}, {45, 0.1f}, {0, 0.1f}});
  s->MMECH(1) = 10.0f;
  analyse_load_case(*s);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(s->ZSURF(2) * s->CURVMC(c), s->EXYMC(2, c));
  EXPECT_GT(s->ZSURF(2), 0.0f);
}

// The middle ply of [0.1/0.2/0.1] has faces of 0.1 and -0.1 that do not quite
// cancel: its centre rounds to -3.7E-9, a hair below the mid-plane. The
// tolerance of 1.0E-4 of the thickness keeps it on its upper face.
TEST(CASTXY, MiddlePlyWhoseCentreRoundsBelowTheMidPlaneStaysOnItsUpperFace) {
  auto s = symmetric_laminate({{0, 0.1f}, {45, 0.2f}, {0, 0.1f}});
  s->MMECH(1) = 10.0f;
  analyse_load_case(*s);
  const float centre = (s->ZSURF(2) + s->ZSURF(3)) / 2.0f;
  ASSERT_LT(centre, 0.0f);
  ASSERT_GT(centre, -1.0E-4f * s->HTOT);
  EXPECT_GT(s->ZSURF(2), 0.0f);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(s->ZSURF(2) * s->CURVMC(c), s->EXYMC(2, c));
  EXPECT_NE(0.0f, s->CURVMC(1));
}

// Mirrored plies under pure bending: equal and opposite bending strains.
void expect_mirrored_bending(const AnalysisState& s) {
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(0.0f, s.EPS0(c));
  for (int k = 1; k <= s.NPLY / 2; ++k) {
    const int mirror = s.NPLY + 1 - k;
    for (int c = 1; c <= 3; ++c) {
      const double scale = std::fabs(s.CURVMC(c)) * s.HTOT / 2;
      EXPECT_NEAR(-s.EXYMC(k, c), s.EXYMC(mirror, c), 1e-5 * scale) << "plies " << k << ", " << mirror;
    }
    if (s.CURVMC(1) != 0) {
      EXPECT_NE(std::signbit(s.EXYMC(k, 1)), std::signbit(s.EXYMC(mirror, 1)));
    }
  }
}

TEST(CASTXY, PureBendingGivesMirroredPliesOppositeStrains) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> angle(-90.0f, 90.0f), thickness(0.05f, 0.3f);
  std::uniform_int_distribution<int> half_count(1, 12), material(1, 2), odd(0, 1);
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<Ply> half(half_count(random));
    for (Ply& p : half) p = Ply{angle(random), thickness(random), material(random)};
    std::vector<Ply> plies = mirrored(half);
    if (odd(random)) plies.insert(plies.begin() + half.size(), Ply{angle(random), thickness(random)});
    auto s = symmetric_laminate(plies);
    s->NMAT = 2;
    s->MMECH(1) = 25.0f;
    analyse_load_case(*s);
    SCOPED_TRACE("trial " + std::to_string(trial));
    expect_mirrored_bending(*s);
  }
}

// In 50 plies the face on the mid-plane carries the round-off of the running
// thickness; the plies on either side must still be evaluated at their outer
// faces, ply 26 at its lower face.
TEST(CASTXY, FiftyPliesWithRoundOffOnTheMidPlaneFace) {
  for (float t : {0.005f, 0.003f}) {
    std::vector<Ply> half;
    for (int k = 0; k < 25; ++k) half.push_back(Ply{k % 3 == 0 ? 0.0f : (k % 3 == 1 ? 45.0f : -45.0f), t});
    auto s = symmetric_laminate(mirrored(half));
    s->MMECH(1) = 5.0f;
    s->MMECH(3) = 2.0f;
    analyse_load_case(*s);
    SCOPED_TRACE(t);
    ASSERT_NE(0.0f, s->ZSURF(26));  // -6.7E-8 for 0.005, +2.2E-8 for 0.003
    ASSERT_LT(std::fabs(s->ZSURF(26)), 1e-6f * t * 50);
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(s->ZSURF(25) * s->CURVMC(c), s->EXYMC(25, c));
      EXPECT_EQ(s->ZSURF(27) * s->CURVMC(c), s->EXYMC(26, c));
    }
    expect_mirrored_bending(*s);
    // The mirrored plies 25 and 26 carry opposite shear stresses, up to the
    // round-off of their faces (2.6E-5 of a ply thickness for 0.005).
    EXPECT_NEAR(-s->S12TT(25, 3), s->S12TT(26, 3), 1e-4 * std::fabs(s->S12TT(25, 3)));
  }
}

// ---- CASTXY: mid-plane values ---------------------------------------------------

TEST(CASTXY, SymmetricLaminateUnderInPlaneLoadsDoesNotBend) {
  auto s = symmetric_laminate(mirrored({{0, 0.13f}, {45, 0.13f}, {-45, 0.13f}, {90, 0.13f}}));
  s->NMECH(1) = 1000.0f;
  s->NMECH(2) = -300.0f;
  s->NMECH(3) = 150.0f;
  analyse_load_case(*s);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(0.0f, s->CURV(c));
    for (int k = 1; k <= s->NPLY; ++k) EXPECT_EQ(s->EPS0(c), s->EXYMC(k, c));
  }
}

TEST(CASTXY, WithoutEnvironmentTheTotalsAreTheMechanicalParts) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_plies(*s, {{0, 0.2f}, {60, 0.2f}, {-30, 0.1f}});
  s->NMECH(1) = 500.0f;
  s->MMECH(2) = 3.0f;
  s->TSERV = s->TCURE = 80.0f;
  analyse_load_case(*s);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(0.0f, s->EPS0EN(c));
    EXPECT_EQ(0.0f, s->CURVEN(c));
    EXPECT_EQ(s->EPS0MC(c), s->EPS0(c));
    EXPECT_EQ(s->CURVMC(c), s->CURV(c));
  }
}

// The strain-input flag does not leave stale strains: the case is analysed
// from its loads like any other.
TEST(CASTXY, StrainInputFlagStillAnalysesTheLoads) {
  auto with_flag = fresh_state(), without = fresh_state();
  for (auto* s : {&with_flag, &without}) {
    set_material(**s, 1, kCarbon);
    set_plies(**s, {{0, 0.2f}, {90, 0.2f}});
    (*s)->NMECH(1) = 800.0f;
    (*s)->MMECH(1) = -2.0f;
    (*s)->TSERV = 20.0f;
    (*s)->TCURE = 120.0f;
  }
  with_flag->ANSSTRN = 'Y';
  for (int c = 1; c <= 3; ++c) with_flag->EPS0(c) = with_flag->CURV(c) = 99.0f;
  analyse_load_case(*with_flag);
  analyse_load_case(*without);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(without->EPS0(c), with_flag->EPS0(c));
    EXPECT_EQ(without->CURV(c), with_flag->CURV(c));
    EXPECT_EQ(without->EPS0MC(c), with_flag->EPS0MC(c));
    EXPECT_EQ(without->CURVEN(c), with_flag->CURVEN(c));
  }
  EXPECT_NE(0.0f, with_flag->EPS0(1));
}

// ---- CAST12: rotation into the material axes ------------------------------------

// CAST12 alone, on x-y ply strains set by hand.
std::unique_ptr<AnalysisState> rotated_ply(float theta, std::array<float, 3> xy) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_plies(*s, {{theta, 0.2f}});
  for (int c = 1; c <= 3; ++c) {
    s->EXYMC(1, c) = xy[c - 1];
    s->EXYEN(1, c) = 0.0f;
  }
  CAST12(*s);
  return s;
}

TEST(CAST12, ZeroDegreesKeepsTheStrains) {
  auto s = rotated_ply(0, {1e-3f, -2e-3f, 3e-3f});
  EXPECT_EQ(1e-3f, s->E12MC(1, 1));
  EXPECT_EQ(-2e-3f, s->E12MC(1, 2));
  EXPECT_EQ(3e-3f, s->E12MC(1, 3));
}

TEST(CAST12, NinetyDegreesSwapsTheDirectionsExactly) {
  auto s = rotated_ply(90, {1e-3f, -2e-3f, 3e-3f});
  EXPECT_EQ(-2e-3f, s->E12MC(1, 1));
  EXPECT_EQ(1e-3f, s->E12MC(1, 2));
  EXPECT_EQ(-3e-3f, s->E12MC(1, 3));
}

TEST(CAST12, FortyFiveDegrees) {
  const float ex = 1e-3f, ey = -2e-3f, gxy = 3e-3f;
  auto s = rotated_ply(45, {ex, ey, gxy});
  EXPECT_NEAR((ex + ey) / 2 + gxy / 2, s->E12MC(1, 1), 1e-9);
  EXPECT_NEAR((ex + ey) / 2 - gxy / 2, s->E12MC(1, 2), 1e-9);
  EXPECT_NEAR(ey - ex, s->E12MC(1, 3), 1e-9);
}

// [Q] is cleaned with an absolute threshold before the stresses: a shear
// modulus of exactly 1.0E-6 is kept, one just below it is cleared.
TEST(CAST12, StiffnessBelowTheAbsoluteThresholdIsCleared) {
  for (float g12 : {1.0E-6f, std::nextafter(1.0E-6f, 0.0f)}) {
    auto s = fresh_state();
    set_material(*s, 1, Material{1.0f, 1.0f, g12, 0.0f});  // [Q] = diag(1, 1, G12)
    set_plies(*s, {{0, 0.2f}});
    s->EXYMC(1, 3) = 2.0f;
    CAST12(*s);
    SCOPED_TRACE(g12);
    EXPECT_EQ(2.0f, s->E12MC(1, 3));
    EXPECT_EQ(g12 == 1.0E-6f ? 2.0E-6f : 0.0f, s->S12MC(1, 3));
  }
}

TEST(CAST12, NoEnvironmentLeavesOnlyMechanicalValues) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_plies(*s, {{30, 0.2f}, {-60, 0.2f}});
  s->NMECH(1) = 700.0f;
  s->MMECH(3) = 1.5f;
  analyse_load_case(*s);
  for (int k = 1; k <= 2; ++k)
    for (int c = 1; c <= 3; ++c) {
      EXPECT_EQ(0.0f, s->E12EN(k, c));
      EXPECT_EQ(0.0f, s->E12RS(k, c));
      EXPECT_EQ(0.0f, s->S12EN(k, c));
      EXPECT_EQ(0.0f, s->S12RS(k, c));
      EXPECT_EQ(s->E12MC(k, c), s->E12TT(k, c));
      EXPECT_EQ(s->S12MC(k, c), s->S12TT(k, c));
    }
}

TEST(CAST12, SinglePlyUnderTemperatureAloneHasNoResidualStress) {
  for (float theta : {0.0f, 30.0f, 90.0f}) {
    auto s = fresh_state();
    set_material(*s, 1, kCarbon);
    set_plies(*s, {{theta, 0.2f}});
    s->TSERV = 20.0f;
    s->TCURE = 177.0f;
    s->MOIST(1) = 0.7f;
    analyse_load_case(*s);
    SCOPED_TRACE(theta);
    const double strain = std::fabs(s->E12EX(1, 2));
    const double stress = std::fabs(s->S12EX(1, 2));
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(0.0, s->E12RS(1, c), 1e-5 * strain);
      EXPECT_NEAR(0.0, s->E12TT(1, c), 1e-5 * strain);
      EXPECT_NEAR(0.0, s->S12RS(1, c), 1e-4 * stress);
      EXPECT_NEAR(0.0, s->S12TT(1, c), 1e-4 * stress);
    }
    for (int c = 1; c <= 2; ++c) EXPECT_NEAR(s->E12EX(1, c), s->E12EN(1, c), 1e-5 * strain);
  }
}

TEST(CAST12, CorePlyCarriesNoStress) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_material(*s, 2, Material{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN});
  s->ANSCORE = 'Y';
  s->ICORE = 2;
  set_plies(*s, {{0, 0.2f}, {0, 2.0f, 2}, {90, 0.2f}});
  s->NMECH(1) = 1000.0f;
  s->MMECH(1) = 20.0f;
  s->TSERV = 20.0f;
  s->TCURE = 120.0f;
  analyse_load_case(*s);
  EXPECT_NE(0.0f, s->E12TT(2, 1));  // its strains are reported as for any ply
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(s->E12EN(2, c), s->E12RS(2, c));
    for (auto* stress : {&s->S12TT, &s->S12MC, &s->S12RS, &s->S12EN}) EXPECT_EQ(0.0f, (*stress)(2, c));
  }
}

// ---- CAST12: independent checks in double precision -----------------------------

std::unique_ptr<AnalysisState> random_case(std::mt19937& random, bool symmetric, bool environment) {
  std::uniform_real_distribution<float> angle(-90.0f, 90.0f), thickness(0.05f, 0.3f), load(-1000.0f, 1000.0f);
  std::uniform_int_distribution<int> count(1, 10), material(1, 2);
  std::vector<Ply> plies(count(random));
  for (Ply& p : plies) p = Ply{angle(random), thickness(random), material(random)};
  auto s = symmetric ? symmetric_laminate(mirrored(plies)) : fresh_state();
  if (!symmetric) {
    set_material(*s, 1, kCarbon);
    set_material(*s, 2, kGlass);
    set_plies(*s, plies);
  }
  s->NMAT = 2;
  for (int c = 1; c <= 3; ++c) s->NMECH(c) = load(random);
  if (!symmetric)
    for (int c = 1; c <= 3; ++c) s->MMECH(c) = load(random) / 100;
  if (environment) {
    s->TSERV = 20.0f;
    s->TCURE = 150.0f;
    s->MOIST(1) = 0.6f;
    s->MOIST(2) = 1.1f;
  }
  analyse_load_case(*s);
  return s;
}

TEST(CAST12, PlyStressesAreTheStiffnessTimesTheTotalStrains) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 100; ++trial) {
    auto s = random_case(random, false, true);
    SCOPED_TRACE("trial " + std::to_string(trial));
    for (int k = 1; k <= s->NPLY; ++k) {
      const int m = s->MATNO(k);
      const M3 q = reduced_stiffness(s->MATPROP(m, E1), s->MATPROP(m, E2), s->MATPROP(m, G12),
                                     s->MATPROP(m, NU12));
      for (int i = 0; i < 3; ++i) {
        double stress = 0, size = 0, environment = 0;
        for (int j = 0; j < 3; ++j) {
          stress += q[i][j] * s->E12TT(k, j + 1);
          size += std::fabs(q[i][j] * s->E12MC(k, j + 1)) + std::fabs(q[i][j] * s->E12RS(k, j + 1));
          environment += std::fabs(q[i][j] * s->E12EN(k, j + 1));
        }
        EXPECT_NEAR(stress, s->S12TT(k, i + 1), 1e-5 * size) << "ply " << k << ", " << i + 1;
        // The residual is a difference of two large stresses: judged by them.
        const double expansion = i < 2 ? s->S12EX(k, i + 1) : 0.0;
        const double residual = double(s->S12EN(k, i + 1)) - expansion;
        EXPECT_NEAR(residual, s->S12RS(k, i + 1), 1e-5 * (environment + std::fabs(expansion)))
            << "ply " << k << ", " << i + 1;
      }
    }
  }
}

// Equilibrium: the ply stresses, rotated back into x-y, times the ply
// thicknesses add up to the applied in-plane loads.
TEST(CAST12, PlyStressesBalanceTheAppliedLoads) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 100; ++trial) {
    auto s = random_case(random, true, false);
    SCOPED_TRACE("trial " + std::to_string(trial));
    double n[3] = {}, size[3] = {};
    for (int k = 1; k <= s->NPLY; ++k) {
      const M3 back = inverse(stress_rotation(s->THETA(k)));
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          n[i] += back[i][j] * s->S12TT(k, j + 1) * s->THICK(k);
          size[i] += std::fabs(back[i][j] * s->S12TT(k, j + 1) * s->THICK(k));
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(s->NMECH(i + 1), n[i], 1e-5 * size[i]) << i + 1;
  }
}

}  // namespace
}  // namespace torvisk
