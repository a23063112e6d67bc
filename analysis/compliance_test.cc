#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "analysis/analysis.h"
#include "analysis/matrix3.h"
#include "analysis/test_laminate.h"

namespace torvisk {
namespace {

using namespace torvisk::testing;

// [[A, B], [B, D]] times [[A', B'], [C', D']] is the 6-by-6 identity. Each
// element is judged against the size of the terms summed into it, since the
// blocks carry different units.
void expect_partitioned_inverse(const AnalysisState& s, double relative) {
  const Matrix3* stiffness[2][2] = {{&s.AMAT, &s.BMAT}, {&s.BMAT, &s.DMAT}};
  const Matrix3* compliance[2][2] = {{&s.APRM, &s.BPRM}, {&s.CPRM, &s.DPRM}};
  auto k = [&](int i, int j) { return double((*stiffness[i / 3][j / 3])(i % 3 + 1, j % 3 + 1)); };
  auto c = [&](int i, int j) { return double((*compliance[i / 3][j / 3])(i % 3 + 1, j % 3 + 1)); };
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double sum = 0, size = 0;
      for (int m = 0; m < 6; ++m) {
        sum += k(i, m) * c(m, j);
        size += std::fabs(k(i, m) * c(m, j));
      }
      EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, relative * std::fmax(size, 1.0))
          << "(" << i + 1 << ", " << j + 1 << ")";
    }
}

TEST(MATINV, UncoupledLaminateInvertsEachBlockAlone) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  s->ANSSYM = 'Y';
  set_plies(*s, {{0, 0.13f}, {45, 0.13f}, {-30, 0.2f}, {-30, 0.2f}, {45, 0.13f}, {0, 0.13f}});
  analyse_load_case(*s);
  Matrix3 a_inverse, d_inverse;
  MINV3(s->AMAT.data(), a_inverse.data());
  MINV3(s->DMAT.data(), d_inverse.data());
  for (int e = 0; e < 9; ++e) {
    EXPECT_EQ(a_inverse.v[e], s->APRM.v[e]);
    EXPECT_EQ(d_inverse.v[e], s->DPRM.v[e]);
    // Zeros as computed: B' = B* D' of -0 terms sums to +0, C' = -1 * (+0).
    EXPECT_EQ(0.0f, s->BPRM.v[e]);
    EXPECT_FALSE(std::signbit(s->BPRM.v[e]));
    EXPECT_EQ(0.0f, s->CPRM.v[e]);
    EXPECT_TRUE(std::signbit(s->CPRM.v[e]));
  }
}

TEST(MATINV, CrossPlyCouplingIsInvertedAsAWhole) {
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_plies(*s, {{0, 0.5f}, {90, 0.5f}});
  analyse_load_case(*s);
  ASSERT_NE(0.0f, s->BMAT(1, 1));
  expect_partitioned_inverse(*s, 1e-5);
  // C' is computed, not copied from B', yet it is B' transposed.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(s->BPRM(j, i), s->CPRM(i, j), 1e-5 * std::fabs(s->BPRM(1, 1)));
}

TEST(MATINV, RandomLaminatesGiveThePartitionedInverse) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    auto s = random_laminate(random, 12);
    analyse_load_case(*s);
    SCOPED_TRACE("trial " + std::to_string(trial));
    expect_partitioned_inverse(*s, 1e-5);
  }
}

// A singular [A] or [D*] has no compliance: all four blocks are quiet NaN,
// whichever of the two inversions met the column without a pivot.
TEST(MATINV, SingularAOrDStarMakesEveryBlockNaN) {
  auto diagonal = [](float a11, float a22, float a33) {
    Matrix3 m{};
    m(1, 1) = a11;
    m(2, 2) = a22;
    m(3, 3) = a33;
    return m;
  };
  struct Row {
    const char* name;
    Matrix3 a, b, d;
  };
  const Row rows[] = {
      {"[A] zero", diagonal(0, 0, 0), diagonal(0, 0, 0), diagonal(1, 1, 1)},
      {"[A] without shear", diagonal(2, 3, 0), diagonal(0, 0, 0), diagonal(1, 1, 1)},
      {"[D] zero", diagonal(2, 3, 4), diagonal(0, 0, 0), diagonal(0, 0, 0)},
      // [A] and [D] regular, D* = D - B A^-1 B = I - I = 0.
      {"[D*] zero", diagonal(1, 1, 1), diagonal(1, 1, 1), diagonal(1, 1, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto s = fresh_state();
    s->AMAT = row.a;
    s->BMAT = row.b;
    s->DMAT = row.d;
    MATINV(*s);
    for (const Matrix3* block : {&s->APRM, &s->BPRM, &s->CPRM, &s->DPRM})
      for (float x : block->v) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        EXPECT_TRUE(std::isnan(x));
        EXPECT_NE(0u, bits & 0x00400000u) << "a signalling NaN";
      }
  }
}

// One nonzero pivot short of singular is still inverted: only a column
// without any nonzero pivot counts.
TEST(MATINV, TinyButNonzeroPivotsAreInverted) {
  auto s = fresh_state();
  for (int i = 1; i <= 3; ++i) {
    s->AMAT(i, i) = 1.0e-30f;
    s->DMAT(i, i) = 1.0e-30f;
  }
  MATINV(*s);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(1.0e30f, s->APRM(i, i));
    EXPECT_FLOAT_EQ(1.0e30f, s->DPRM(i, i));
  }
}

TEST(MATINV, IsotropicPlyCompliance) {
  auto s = fresh_state();
  const float e = 70.0e9f, nu = 0.3f, t = 0.002f;
  set_material(*s, 1, Material{e, e, e / (2 * (1 + nu)), nu});
  set_plies(*s, {{30, t}});
  analyse_load_case(*s);
  const double et = double(e) * t;
  EXPECT_NEAR(1 / et, s->APRM(1, 1), 1e-6 / et);
  EXPECT_NEAR(-nu / et, s->APRM(1, 2), 1e-6 / et);
  EXPECT_NEAR(1 / et, s->APRM(2, 2), 1e-6 / et);
}

}  // namespace
}  // namespace torvisk
