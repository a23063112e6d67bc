#include "analysis/matrix3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace torvisk {
namespace {

using Square = std::array<float, 9>;  // column by column

// Rows as written on paper, stored column by column.
Square by_rows(std::array<std::array<float, 3>, 3> rows) {
  Square m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[j * 3 + i] = rows[i][j];
  return m;
}

Square inverse(const Square& a) {
  Square out;
  out.fill(-7.0f);  // every element must be overwritten
  MINV3(a.data(), out.data());
  return out;
}

void expect_exactly(const Square& expected, const Square& actual) {
  for (int e = 0; e < 9; ++e) {
    SCOPED_TRACE("element (" + std::to_string(e % 3 + 1) + ", " + std::to_string(e / 3 + 1) + ")");
    EXPECT_EQ(expected[e], actual[e]);
  }
}

// A * AINV is the identity to single precision.
void expect_inverse(const Square& a, const Square& ainv) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += double(a[k * 3 + i]) * ainv[j * 3 + k];
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-6) << "(" << i + 1 << ", " << j + 1 << ")";
    }
}

// Regular matrices: the result is the inverse; where the arithmetic is exact
// the result is known to the last bit.
TEST(MINV3, IdentityGivesIdentity) {
  const Square identity = by_rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  expect_exactly(identity, inverse(identity));
}

TEST(MINV3, ExchangesRowsAtAZeroFirstPivot) {
  const Square a = by_rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}});
  expect_exactly(by_rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, 0.5f}}}), inverse(a));
}

TEST(MINV3, NegativePivotFollowedByZeros) {
  const Square a = by_rows({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
  expect_exactly(a, inverse(a));
}

TEST(MINV3, GeneralMatricesWhateverThePivotRow) {
  for (const Square& a : {by_rows({{{1, 2, 0}, {-1, 3, 0}, {0, 0, 4}}}),
                          by_rows({{{1, 2, 0}, {-2, 3, 0}, {0, 0, 4}}}),
                          by_rows({{{4, 1, -2}, {0.5f, -3, 1}, {2, 2, 7}}})}) {
    expect_inverse(a, inverse(a));
  }
}

// The pivot rule shows in singular matrices, where each choice leaves its own
// trace (all arithmetic below is exact, worked by hand).
TEST(MINV3, EqualMagnitudesKeepTheEarlierRow) {
  // Pivot row 1: row 2 becomes (0 0 0 | 1 1 0), column 2 has no pivot.
  // Row 2 as pivot would have given the first row (0 -1 0).
  const Square a = by_rows({{{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}}});
  expect_exactly(by_rows({{{1, 0, 0}, {1, 1, 0}, {0, 0, 1}}}), inverse(a));
}

TEST(MINV3, StrictlyGreaterMagnitudeTakesTheLaterRow) {
  // Pivot row 2 (-2): new row 1 = (1 0 0 | 0 -0.5 0) after the division by
  // the signed pivot, and row 2 = old row 1 - new row 1 = (0 0 0 | 1 0.5 0).
  const Square a = by_rows({{{1, 0, 0}, {-2, 0, 0}, {0, 0, 1}}});
  expect_exactly(by_rows({{{0, -0.5f, 0}, {1, 0.5f, 0}, {0, 0, 1}}}), inverse(a));
}

TEST(MINV3, ZeroMatrixGivesIdentityWithoutFault) {
  const Square zero{};
  expect_exactly(by_rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), inverse(zero));
}

// inverse_found is MINV3 to the bit, and tells a singular matrix by the
// column that found no nonzero pivot.
TEST(InverseFound, SameResultAsMinv3AndFalseOnlyWhenAColumnHasNoPivot) {
  struct Row {
    const char* name;
    Square a;
    bool regular;
  };
  const Row rows[] = {
      {"identity", by_rows({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}), true},
      {"zero first pivot", by_rows({{{0, 1, 0}, {1, 0, 0}, {0, 0, 2}}}), true},
      {"general", by_rows({{{4, 1, -2}, {0.5f, -3, 1}, {2, 2, 7}}}), true},
      {"zero matrix", Square{}, false},
      {"zero last column", by_rows({{{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}}), false},
      // Row 2 = 2 * row 1: eliminating column 1 empties a row, and column 3
      // finds no pivot although columns 1 and 2 did.
      {"dependent rows", by_rows({{{1, 2, 3}, {2, 4, 6}, {0, 1, 1}}}), false},
      {"rank one", by_rows({{{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}}), false},
      {"NaN column", by_rows({{{NAN, 0, 0}, {NAN, 1, 0}, {NAN, 0, 1}}}), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Square checked;
    checked.fill(-7.0f);
    EXPECT_EQ(row.regular, inverse_found(row.a.data(), checked.data()));
    const Square plain = inverse(row.a);
    for (int e = 0; e < 9; ++e)
      EXPECT_EQ(0, std::memcmp(&plain[e], &checked[e], sizeof(float))) << "element " << e;
  }
}

// The elementwise operations and the product.
TEST(MatrixKit, ElementwiseOperations) {
  const Square a = by_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
  const Square b = by_rows({{{0.5f, -1, 0}, {2, 0.25f, -3}, {1, 1, 1}}});
  Square c;
  MADD(a.data(), b.data(), 3, 3, c.data());
  expect_exactly(by_rows({{{1.5f, 1, 3}, {6, 5.25f, 3}, {8, 9, 10}}}), c);
  MSUBT(a.data(), b.data(), 3, 3, c.data());
  expect_exactly(by_rows({{{0.5f, 3, 3}, {2, 4.75f, 9}, {6, 7, 8}}}), c);
  MSCALE(a.data(), 3, 3, -1.0f, c.data());
  expect_exactly(by_rows({{{-1, -2, -3}, {-4, -5, -6}, {-7, -8, -9}}}), c);
}

TEST(MatrixKit, ProductOfMatrices) {
  const Square a = by_rows({{{1, 2, 0}, {0, 1, -1}, {3, 0, 2}}});
  const Square b = by_rows({{{2, 0, 1}, {1, 1, 0}, {0, -2, 4}}});
  Square c;
  MMULT(a.data(), b.data(), 3, 3, 3, c.data());
  expect_exactly(by_rows({{{4, 2, 1}, {1, 3, -4}, {6, -4, 11}}}), c);
}

TEST(MatrixKit, ProductWithAVectorUsesItsOnlyColumn) {
  const Square a = by_rows({{{1, 2, 0}, {0, 1, -1}, {3, 0, 2}}});
  const std::array<float, 3> x{1, -1, 2};
  std::array<float, 4> y{9, 9, 9, 9};  // the fourth element lies beyond the result
  MMULT(a.data(), x.data(), 3, 3, 1, y.data());
  EXPECT_EQ(-1.0f, y[0]);
  EXPECT_EQ(-3.0f, y[1]);
  EXPECT_EQ(7.0f, y[2]);
  EXPECT_EQ(9.0f, y[3]);
}

TEST(MatrixKit, ZeroDimensionLeavesTheOutputUntouched) {
  const Square a{};
  Square c;
  c.fill(5.0f);
  MADD(a.data(), a.data(), 0, 3, c.data());
  MSUBT(a.data(), a.data(), 3, 0, c.data());
  MSCALE(a.data(), -1, 3, 2.0f, c.data());
  MMULT(a.data(), a.data(), 3, 3, 0, c.data());
  for (float x : c) EXPECT_EQ(5.0f, x);
}

TEST(MatrixKit, ProductWithoutInnerDimensionClearsTheOutput) {
  const Square a = by_rows({{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
  Square c;
  c.fill(5.0f);
  MMULT(a.data(), a.data(), 3, 0, 3, c.data());
  for (float x : c) {
    EXPECT_EQ(0.0f, x);
    EXPECT_FALSE(std::signbit(x));
  }
}

}  // namespace
}  // namespace torvisk
