// The matrix kit: sum, difference, scaling, product and the 3-by-3 inverse on
// dense single-precision matrices stored column by column, element (i, j) of
// an N-by-M matrix being the ((j - 1) * N + i)-th real. A vector is an n-by-1
// matrix. Inputs are only read and the output is cleared before any input is
// read, so an output must never share storage with an input. The typed
// wrappers at the end return a fresh value, so they cannot break that rule.
#pragma once

#include "state/analysis_state.h"

namespace torvisk {

/// C = A + B, all N-by-M.
void MADD(const float* a, const float* b, int n, int m, float* c);
/// C = A - B, all N-by-M.
void MSUBT(const float* a, const float* b, int n, int m, float* c);
/// B = S * A, both N-by-M.
void MSCALE(const float* a, int n, int m, float s, float* b);
/// C (L-by-N) = A (L-by-M) * B (M-by-N).
void MMULT(const float* a, const float* b, int l, int m, int n, float* c);
/// AINV = inverse of the 3-by-3 matrix A by Gauss-Jordan elimination with row
/// pivoting. Never fails: a column without a nonzero pivot is passed over, so
/// a singular matrix gives a result that is no inverse (the zero matrix gives
/// the identity).
void MINV3(const float* a, float* ainv);
/// MINV3 that tells whether every column found a nonzero pivot: false means
/// the matrix is singular and AINV is no inverse.
bool inverse_found(const float* a, float* ainv);

// Typed wrappers over the kit for the 3-by-3 products and sums of a load case,
// so code can read like its equations; each is one call of the kit, with the
// kit's arithmetic in the kit's order.

/// A x (MMULT).
inline Vector3 mul(const Matrix3& a, const Vector3& x) {
  Vector3 y;
  MMULT(a.data(), x.data(), 3, 3, 1, y.data());
  return y;
}
/// x + y (MADD).
inline Vector3 add(const Vector3& x, const Vector3& y) {
  Vector3 sum;
  MADD(x.data(), y.data(), 3, 1, sum.data());
  return sum;
}
/// f x (MSCALE).
inline Vector3 scale(const Vector3& x, float f) {
  Vector3 scaled;
  MSCALE(x.data(), 3, 1, f, scaled.data());
  return scaled;
}

}  // namespace torvisk
