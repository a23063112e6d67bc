#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/analysis.h"
#include "analysis/test_laminate.h"

namespace torvisk {
namespace {

using namespace torvisk::testing;

// One ply under a temperature change and moisture, through CAENLD.
std::unique_ptr<AnalysisState> loaded_ply(float theta, float t, float tserv, float tcure, float moist) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_plies(*s, {{theta, t}});
  s->TSERV = tserv;
  s->TCURE = tcure;
  s->MOIST(1) = moist;
  USUBN(*s); HSUMS(*s); CALCMAT(*s); ZEROMAT(*s); MATINV(*s); CALCENG(*s);
  CAENLD(*s);
  return s;
}

TEST(CAENLD, NoTemperatureChangeAndNoMoistureGiveNothing) {
  auto s = loaded_ply(30, 0.2f, 120, 120, 0);
  for (int c = 1; c <= 3; ++c) {
    EXPECT_EQ(0.0f, s->NENV(c));
    EXPECT_EQ(0.0f, s->MENV(c));
  }
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(0.0f, s->E12EX(1, c));
    EXPECT_EQ(0.0f, s->S12EX(1, c));
  }
}

TEST(CAENLD, OnePlyAtZeroDegrees) {
  const float t = 0.2f, moist = 1.5f;
  auto s = loaded_ply(0, t, 20, 177, moist);
  const double dt = 20.0 - 177.0, m = 0.015;  // 1.5 percent is the fraction 0.015
  const double e1 = kCarbon.alf1 * dt + kCarbon.bet1 * m;
  const double e2 = kCarbon.alf2 * dt + kCarbon.bet2 * m;
  EXPECT_NEAR(e1, s->E12EX(1, 1), 1e-6 * std::fabs(e1));
  EXPECT_NEAR(e2, s->E12EX(1, 2), 1e-6 * std::fabs(e2));
  EXPECT_LT(s->E12EX(1, 1), 0.0f);  // cooling after cure shrinks the fibres
  const M3 q = reduced_stiffness(kCarbon.e1, kCarbon.e2, kCarbon.g12, kCarbon.nu12);
  const double s1 = q[0][0] * e1 + q[0][1] * e2, s2 = q[1][0] * e1 + q[1][1] * e2;
  EXPECT_NEAR(s1, s->S12EX(1, 1), 1e-5 * std::fabs(s1));
  EXPECT_NEAR(s2, s->S12EX(1, 2), 1e-5 * std::fabs(s2));
  EXPECT_NEAR(s->S12EX(1, 1) * t, s->NENV(1), 1e-6 * std::fabs(s1 * t));
  EXPECT_NEAR(s->S12EX(1, 2) * t, s->NENV(2), 1e-6 * std::fabs(s2 * t));
  EXPECT_EQ(0.0f, s->NENV(3));
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(0.0f, s->MENV(c));
}

TEST(CAENLD, OnePlyAtNinetyDegreesSwapsTheResultantsAndKeepsTheSineResidue) {
  const float t = 0.2f;
  auto s = loaded_ply(90, t, 20, 177, 1.5f);
  const double scale = std::fabs(s->S12EX(1, 1) * t) + std::fabs(s->S12EX(1, 2) * t);
  EXPECT_NEAR(s->S12EX(1, 2) * t, s->NENV(1), 1e-6 * scale);
  EXPECT_NEAR(s->S12EX(1, 1) * t, s->NENV(2), 1e-6 * scale);
  EXPECT_NE(0.0f, s->NENV(3));  // sin 180 degrees in single precision, not cleared here
  EXPECT_LT(std::fabs(s->NENV(3)), 1e-6 * scale);
}

TEST(CAENLD, CorePlyTakesNoPart) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_material(*s, 2, Material{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN});
  s->ANSCORE = 'Y';
  s->ICORE = 2;
  set_plies(*s, {{0, 0.2f}, {0, 3.0f, 2}, {90, 0.2f}});
  s->TSERV = 20;
  s->TCURE = 120;
  s->MOIST(1) = 0.5f;
  s->MOIST(2) = 40.0f;  // the core's moisture is never read
  analyse_load_case(*s);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(0.0f, s->E12EX(2, c));
    EXPECT_EQ(0.0f, s->S12EX(2, c));
  }
  // The two skins alone make the resultants.
  for (int c = 1; c <= 3; ++c) {
    EXPECT_TRUE(std::isfinite(s->NENV(c)));
    EXPECT_TRUE(std::isfinite(s->MENV(c)));
  }
  const double n1 = s->S12EX(1, 1) * 0.2 + s->S12EX(3, 2) * 0.2;
  EXPECT_NEAR(n1, s->NENV(1), 1e-5 * std::fabs(n1));
}

// Independent check: each ply's free-expansion stress [Q] e, rotated into x-y
// by T^-1 and integrated through the thickness in double precision.
TEST(CAENLD, AgreesWithRotatedExpansionStressesForRandomLaminates) {
  std::mt19937 random(99);
  for (int trial = 0; trial < 100; ++trial) {
    auto s = random_laminate(random, 20);
    s->TSERV = 25;
    s->TCURE = 150;
    s->MOIST(1) = 0.8f;
    s->MOIST(2) = 1.2f;
    analyse_load_case(*s);
    double n[3] = {}, m[3] = {}, top = 0, big_n = 0, big_m = 0;
    for (int k = 1; k <= s->NPLY; ++k) top += s->THICK(k) / 2.0;
    for (int k = 1; k <= s->NPLY; ++k) {
      const int mat = s->MATNO(k);
      const Material& p = mat == 1 ? kCarbon : kGlass;
      const double dt = 25.0 - 150.0, fraction = s->MOIST(mat) / 100.0;
      const double strain[3] = {p.alf1 * dt + p.bet1 * fraction, p.alf2 * dt + p.bet2 * fraction, 0};
      const M3 q = reduced_stiffness(p.e1, p.e2, p.g12, p.nu12);
      const M3 back = inverse(stress_rotation(s->THETA(k)));
      const double bottom = top - s->THICK(k);
      for (int i = 0; i < 3; ++i) {
        double sigma = 0;
        for (int j = 0; j < 3; ++j) {
          double sigma12 = 0;
          for (int l = 0; l < 3; ++l) sigma12 += q[j][l] * strain[l];
          sigma += back[i][j] * sigma12;
        }
        n[i] += sigma * (top - bottom);
        m[i] += sigma * (top * top - bottom * bottom) / 2;
        big_n = std::fmax(big_n, std::fabs(sigma * (top - bottom)));
        big_m = std::fmax(big_m, std::fabs(sigma * (top * top - bottom * bottom) / 2));
      }
      top = bottom;
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(n[i], s->NENV(i + 1), 1e-5 * big_n);
      EXPECT_NEAR(m[i], s->MENV(i + 1), 1e-5 * big_m);
    }
  }
}

}  // namespace
}  // namespace torvisk
