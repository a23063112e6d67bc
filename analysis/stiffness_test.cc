#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/analysis.h"
#include "analysis/test_laminate.h"

namespace torvisk {
namespace {

using namespace torvisk::testing;

// [Q] of a material in double, for comparisons.
M3 q_of(const Material& p) { return reduced_stiffness(p.e1, p.e2, p.g12, p.nu12); }

void expect_near_relative(const M3& expected, const Matrix3& actual, double relative) {
  const double tolerance = relative * largest(expected);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(expected[i][j], actual(i + 1, j + 1), tolerance) << "(" << i + 1 << ", " << j + 1 << ")";
}

void expect_all_zero(const Matrix3& x) {
  for (float e : x.v) {
    EXPECT_EQ(0.0f, e);
    EXPECT_FALSE(std::signbit(e));
  }
}

// ---- HSUMS: ply coordinates ----------------------------------------------

TEST(HSUMS, TwoPliesOfUnequalThickness) {
  auto s = fresh_state();
  set_plies(*s, {{0, 0.5f}, {0, 1.5f}});
  HSUMS(*s);
  EXPECT_EQ(2.0f, s->HTOT);
  EXPECT_EQ(0.5f, s->HCUM(1));
  EXPECT_EQ(2.0f, s->HCUM(2));
  EXPECT_EQ(1.0f, s->ZSURF(1));
  EXPECT_EQ(0.5f, s->ZSURF(2));
  EXPECT_EQ(-1.0f, s->ZSURF(3));
}

TEST(HSUMS, SinglePlyIsCentred) {
  auto s = fresh_state();
  set_plies(*s, {{0, 0.3f}});
  HSUMS(*s);
  EXPECT_EQ(0.15f, s->ZSURF(1));
  EXPECT_EQ(-0.15f, s->ZSURF(2));
}

TEST(HSUMS, BottomFaceIsExactlyMinusHalfTheThicknessInManyPlies) {
  auto s = fresh_state();
  std::vector<Ply> plies(50, Ply{0, 0.13f});
  set_plies(*s, plies);
  HSUMS(*s);
  EXPECT_EQ(-s->HTOT / 2, s->ZSURF(51));
  for (int k = 1; k <= 50; ++k) EXPECT_NEAR(0.13, s->ZSURF(k) - s->ZSURF(k + 1), 1e-5);
}

TEST(HSUMS, MiddlePlyOfAnOddMirroredLaminateStraddlesTheMidPlane) {
  auto s = fresh_state();
  set_plies(*s, {{0, 0.1f}, {0, 0.2f}, {0, 0.3f}, {0, 0.2f}, {0, 0.1f}});
  HSUMS(*s);
  EXPECT_NEAR(0.15, s->ZSURF(3), 1e-7);
  EXPECT_NEAR(-0.15, s->ZSURF(4), 1e-7);
}

// ---- CALCMAT and ZEROMAT: worked cases -----------------------------------

TEST(CALCMAT, OnePlyAtZeroDegrees) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  const float t = 0.25f;
  set_plies(*s, {{0, t}});
  USUBN(*s); HSUMS(*s); CALCMAT(*s); ZEROMAT(*s);
  M3 a = q_of(kCarbon), d = q_of(kCarbon);
  for (auto& row : a) for (double& x : row) x *= t;
  for (auto& row : d) for (double& x : row) x *= double(t) * t * t / 12;
  expect_near_relative(a, s->AMAT, 1e-6);
  expect_near_relative(d, s->DMAT, 1e-6);
  expect_all_zero(s->BMAT);
  for (const Matrix3* x : {&s->AMAT, &s->DMAT})
    for (auto [i, j] : {std::pair{1, 3}, {2, 3}, {3, 1}, {3, 2}}) EXPECT_EQ(0.0f, (*x)(i, j));
}

TEST(CALCMAT, OnePlyAtNinetyDegreesSwapsTheDirectionsAndClearsTheSineResidue) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  const float t = 0.25f;
  set_plies(*s, {{90, t}});
  USUBN(*s); HSUMS(*s); CALCMAT(*s);
  // Before the cleanup sin 180 degrees leaves a residue in A16.
  EXPECT_NE(0.0f, s->AMAT(1, 3));
  ZEROMAT(*s);
  const M3 q = q_of(kCarbon);
  EXPECT_NEAR(t * q[1][1], s->AMAT(1, 1), 1e-6 * t * q[0][0]);
  EXPECT_NEAR(t * q[0][0], s->AMAT(2, 2), 1e-6 * t * q[0][0]);
  EXPECT_NEAR(t * q[0][1], s->AMAT(1, 2), 1e-6 * t * q[0][0]);
  for (const Matrix3* x : {&s->AMAT, &s->DMAT})
    for (auto [i, j] : {std::pair{1, 3}, {2, 3}, {3, 1}, {3, 2}}) {
      EXPECT_EQ(0.0f, (*x)(i, j));
      EXPECT_FALSE(std::signbit((*x)(i, j)));
    }
}

TEST(CALCMAT, UnsymmetricCrossPlyCoupling) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  const float t = 0.5f;
  set_plies(*s, {{0, t}, {90, t}});
  USUBN(*s); HSUMS(*s); CALCMAT(*s); ZEROMAT(*s);
  EXPECT_EQ(t, s->ZSURF(1));
  EXPECT_EQ(0.0f, s->ZSURF(2));
  const M3 q = q_of(kCarbon);
  const double b11 = (q[0][0] - q[1][1]) * t * t / 2;
  EXPECT_NEAR(b11, s->BMAT(1, 1), 1e-6 * b11);
  EXPECT_NEAR(-b11, s->BMAT(2, 2), 1e-6 * b11);
  for (auto [i, j] : {std::pair{1, 2}, {2, 1}, {3, 3}, {1, 3}, {3, 1}, {2, 3}, {3, 2}})
    EXPECT_EQ(0.0f, s->BMAT(i, j)) << "(" << i << ", " << j << ")";
}

TEST(ZEROMAT, BalancedLaminateDeclaredSymmetricHasNoCoupling) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  s->ANSSYM = 'Y';
  set_plies(*s, {{45, 0.13f}, {-45, 0.13f}, {-45, 0.13f}, {45, 0.13f}});
  USUBN(*s); HSUMS(*s); CALCMAT(*s); ZEROMAT(*s);
  EXPECT_EQ(0.0f, s->AMAT(1, 3));
  EXPECT_EQ(0.0f, s->AMAT(2, 3));
  expect_all_zero(s->BMAT);
  EXPECT_NE(0.0f, s->DMAT(1, 3));
  EXPECT_NE(0.0f, s->DMAT(2, 3));
}

TEST(ZEROMAT, TheSameLayupAnsweredUnsymmetricKeepsItsCouplingResidue) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  s->ANSSYM = 'N';
  // The plies' terms cancel only in exact arithmetic: summed ply by ply in
  // single precision they leave [B] a residue (64 for this layup), far above
  // its own clearing tolerance BMAX * 1.0E-6, which only the symmetric answer
  // removes.
  set_plies(*s, {{45, 0.1f}, {-45, 0.1f}, {-45, 0.1f}, {45, 0.1f}});
  USUBN(*s); HSUMS(*s); CALCMAT(*s); ZEROMAT(*s);
  float bmax = 0;
  for (float e : s->BMAT.v) bmax = std::fmax(bmax, std::fabs(e));
  EXPECT_GT(bmax, 0.0f);
  EXPECT_LT(bmax, 1e-5f * s->AMAT(1, 1) * s->HTOT);
  s->ANSSYM = 'y';  // any answer but N or n is a yes
  ZEROMAT(*s);
  expect_all_zero(s->BMAT);
}

TEST(ZEROMAT, AnEntryEqualToItsToleranceIsKept) {
  auto s = fresh_state();
  for (Matrix3* x : {&s->AMAT, &s->BMAT, &s->DMAT}) {
    (*x)(1, 1) = -1.0f;  // the largest magnitude; tolerance 1.0E-6 exactly
    (*x)(1, 2) = 1.0E-6f;
    (*x)(2, 1) = -std::nextafter(1.0E-6f, 0.0f);
    (*x)(3, 3) = 0.5f;
  }
  ZEROMAT(*s);
  for (const Matrix3* x : {&s->AMAT, &s->BMAT, &s->DMAT}) {
    EXPECT_EQ(1.0E-6f, (*x)(1, 2));
    EXPECT_EQ(0.0f, (*x)(2, 1));
    EXPECT_FALSE(std::signbit((*x)(2, 1)));
    EXPECT_EQ(-1.0f, (*x)(1, 1));
  }
}

TEST(ZEROMAT, SymmetricAnswerClearsCouplingOnlyBelowTheRatio) {
  for (float ratio : {0.5e-6f, 2.0e-6f}) {
    auto s = fresh_state();
    s->ANSSYM = 'Y';
    s->AMAT(1, 1) = 1000.0f;
    s->BMAT(1, 1) = ratio * 1000.0f;
    ZEROMAT(*s);
    EXPECT_EQ(ratio < 1e-6f ? 0.0f : ratio * 1000.0f, s->BMAT(1, 1)) << ratio;
  }
}

// The ratio test is strict too: a [B] whose largest entry is exactly
// 1.0E-6 of the largest entry of [A] is kept even for a symmetric answer.
TEST(ZEROMAT, CouplingAtExactlyTheRatioIsKept) {
  auto s = fresh_state();
  s->ANSSYM = 'Y';
  s->AMAT(1, 1) = 1.0f;
  s->BMAT(1, 1) = 1.0E-6f;  // BMAX / AMAX = 1.0E-6 exactly
  ZEROMAT(*s);
  EXPECT_EQ(1.0E-6f, s->BMAT(1, 1));
  s->BMAT(1, 1) = std::nextafter(1.0E-6f, 0.0f);
  ZEROMAT(*s);
  EXPECT_EQ(0.0f, s->BMAT(1, 1));
}

TEST(CALCMAT, CoreAddsNoStiffnessButMovesThePliesApart) {
  auto s = fresh_state();
  const float t = 0.25f, core = 2.0f;
  set_material(*s, 1, kCarbon);
  // The core material's constants are never read: NaN would poison them.
  set_material(*s, 2, Material{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN});
  s->ANSCORE = 'Y';
  s->ICORE = 2;
  set_plies(*s, {{0, t}, {0, core, 2}, {0, t}});
  USUBN(*s); HSUMS(*s); CALCMAT(*s); ZEROMAT(*s);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(0.0f, s->UINV(2, i));
  const M3 q = q_of(kCarbon);
  EXPECT_NEAR(2 * t * q[0][0], s->AMAT(1, 1), 1e-6 * t * q[0][0]);
  const double outer = core / 2 + t, inner = core / 2;
  const double d11 = q[0][0] * 2 * (outer * outer * outer - inner * inner * inner) / 3;
  EXPECT_NEAR(d11, s->DMAT(1, 1), 1e-6 * d11);
  expect_all_zero(s->BMAT);
}

// ---- Independent check: Qbar = T^-1 Q T^-T in double ----------------------

TEST(CALCMAT, AgreesWithTheTransformedStiffnessForRandomLaminates) {
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 200; ++trial) {
    auto s = random_laminate(random, 50);
    USUBN(*s); HSUMS(*s); CALCMAT(*s); ZEROMAT(*s);
    const Abd expected = reference_abd(*s);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", " + std::to_string(s->NPLY) + " plies");
    expect_near_relative(expected.a, s->AMAT, 1e-5);
    expect_near_relative(expected.b, s->BMAT, 1e-5);
    expect_near_relative(expected.d, s->DMAT, 1e-5);
  }
}

}  // namespace
}  // namespace torvisk
