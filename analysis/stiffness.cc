// Ply coordinates and the stiffness matrices [A], [B], [D] of classical
// laminate theory, z measured from the mid-plane, positive toward ply 1:
//
//   A = sum Qbar_k (z_k - z_k+1),  B = 1/2 sum Qbar_k (z_k^2 - z_k+1^2),
//   D = 1/3 sum Qbar_k (z_k^3 - z_k+1^3),
//
// with the transformed ply stiffness Qbar written through the invariants
// U1..U5 of the ply's material and the cosines and sines of 2 theta, 4 theta.
#include <cmath>

#include "analysis/analysis.h"
#include "analysis/ply_angle.h"

namespace torvisk {

void FORMQ(AnalysisState& s, int m) {
  const float e1 = s.MATPROP(m, E1);
  const float e2 = s.MATPROP(m, E2);
  const float nu12 = s.MATPROP(m, NU12);
  // delta = 1 - nu12 nu21 with nu21 = nu12 E2 / E1; no guard: E1 = 0 gives
  // infinities that flow on.
  const float nu12_squared = nu12 * nu12;
  const float nu_e2 = nu12_squared * e2;
  const float nu_nu = nu_e2 / e1;
  const float delta = 1.0f - nu_nu;
  const float nu12_e2 = nu12 * e2;
  for (float& q : s.QMAT.v) q = 0.0f;
  s.QMAT(1, 1) = e1 / delta;
  s.QMAT(2, 2) = e2 / delta;
  s.QMAT(1, 2) = nu12_e2 / delta;
  s.QMAT(2, 1) = s.QMAT(1, 2);
  s.QMAT(3, 3) = s.MATPROP(m, G12);
}

void USUBN(AnalysisState& s) {
  for (int m = 1; m <= npmat(s); ++m) {
    FORMQ(s, m);
    const float q11 = s.QMAT(1, 1), q22 = s.QMAT(2, 2);
    const float q12 = s.QMAT(1, 2), q66 = s.QMAT(3, 3);
    const float sum = q11 + q22;
    s.UINV(m, 1) = (3.0f * q11 + 3.0f * q22 + 2.0f * q12 + 4.0f * q66) / 8.0f;
    s.UINV(m, 2) = (q11 - q22) / 2.0f;
    s.UINV(m, 3) = (sum - 2.0f * q12 - 4.0f * q66) / 8.0f;
    s.UINV(m, 4) = (sum + 6.0f * q12 - 4.0f * q66) / 8.0f;
    s.UINV(m, 5) = (sum - 2.0f * q12 + 4.0f * q66) / 8.0f;
  }
  // The core material's constants are never read: it carries no stiffness.
  if (has_core(s))
    for (int i = 1; i <= 5; ++i) s.UINV(s.NMAT, i) = 0.0f;
}

void HSUMS(AnalysisState& s) {
  s.HTOT = 0.0f;
  for (int k = 1; k <= s.NPLY; ++k) {
    s.HTOT = s.THICK(k) + s.HTOT;
    s.HCUM(k) = s.HTOT;
  }
  s.ZSURF(1) = s.HTOT / 2.0f;
  for (int k = 1; k <= s.NPLY; ++k) s.ZSURF(k + 1) = s.ZSURF(1) - s.HCUM(k);
}

namespace {

// ZFAC(k, j, p) = w_j(theta_k) h_p(k): w = 1, cos 2t, cos 4t, sin 2t, sin 4t
// and h_p = (z_k^p - z_k+1^p) / p.
void ply_factors(AnalysisState& s, int k) {
  const float theta = ply_angle(s.THETA(k));
  const float c2 = std::cos(2.0f * theta);
  const float c4 = std::cos(4.0f * theta);
  const float s2 = std::sin(2.0f * theta);
  const float s4 = std::sin(4.0f * theta);
  const float top = s.ZSURF(k), bottom = s.ZSURF(k + 1);
  const float h[3] = {
      top - bottom,
      (top * top - bottom * bottom) / 2.0f,
      (top * top * top - bottom * bottom * bottom) / 3.0f,
  };
  for (int p = 1; p <= 3; ++p) {
    s.ZFAC(k, 1, p) = h[p - 1];
    s.ZFAC(k, 2, p) = c2 * h[p - 1];
    s.ZFAC(k, 3, p) = c4 * h[p - 1];
    s.ZFAC(k, 4, p) = s2 * h[p - 1];
    s.ZFAC(k, 5, p) = s4 * h[p - 1];
  }
}

// Adds ply k's Qbar h_p into X: the upper triangle only, mirrored at the end.
void add_ply(const AnalysisState& s, int k, int p, Matrix3& x) {
  const int m = s.MATNO(k);
  const float u1 = s.UINV(m, 1), u2 = s.UINV(m, 2), u3 = s.UINV(m, 3);
  const float u4 = s.UINV(m, 4), u5 = s.UINV(m, 5);
  const float f1 = s.ZFAC(k, 1, p), f2 = s.ZFAC(k, 2, p), f3 = s.ZFAC(k, 3, p);
  const float f4 = s.ZFAC(k, 4, p), f5 = s.ZFAC(k, 5, p);
  const float half_u2 = 0.5f * u2;
  x(1, 1) = x(1, 1) + (u1 * f1 + u2 * f2 + u3 * f3);
  x(2, 2) = x(2, 2) + (u1 * f1 - u2 * f2 + u3 * f3);
  x(1, 2) = x(1, 2) + (u4 * f1 - u3 * f3);
  x(3, 3) = x(3, 3) + (u5 * f1 - u3 * f3);
  x(1, 3) = x(1, 3) + (half_u2 * f4 + u3 * f5);
  x(2, 3) = x(2, 3) + (half_u2 * f4 - u3 * f5);
}

void mirror(Matrix3& x) {
  x(2, 1) = x(1, 2);
  x(3, 1) = x(1, 3);
  x(3, 2) = x(2, 3);
}

float largest_magnitude(const Matrix3& x) {
  float largest = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (std::fabs(x(i, j)) > largest) largest = std::fabs(x(i, j));
  return largest;
}

}  // namespace

void CALCMAT(AnalysisState& s) {
  for (int k = 1; k <= s.NPLY; ++k) ply_factors(s, k);
  for (Matrix3* x : {&s.AMAT, &s.BMAT, &s.DMAT})
    for (float& e : x->v) e = 0.0f;
  // A core ply adds nothing (its invariants are 0), yet its thickness moves
  // every other ply away from the mid-plane.
  for (int k = 1; k <= s.NPLY; ++k) {
    add_ply(s, k, 1, s.AMAT);
    add_ply(s, k, 2, s.BMAT);
    add_ply(s, k, 3, s.DMAT);
  }
  mirror(s.AMAT);
  mirror(s.BMAT);
  mirror(s.DMAT);
}

void ZEROMAT(AnalysisState& s) {
  // The maxima are taken before any entry is cleared.
  const float amax = largest_magnitude(s.AMAT);
  const float bmax = largest_magnitude(s.BMAT);
  const float dmax = largest_magnitude(s.DMAT);
  const float atol = amax * 1.0E-6f;
  const float btol = bmax * 1.0E-6f;
  const float dtol = dmax * 1.0E-6f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      if (std::fabs(s.AMAT(i, j)) < atol) s.AMAT(i, j) = 0.0f;
      if (std::fabs(s.BMAT(i, j)) < btol) s.BMAT(i, j) = 0.0f;
      if (std::fabs(s.DMAT(i, j)) < dtol) s.DMAT(i, j) = 0.0f;
    }
  // A laminate declared symmetric has no coupling: its [B] is round-off.
  // With no stiffness at all (AMAX = 0) the ratio is NaN and [B] is kept.
  const float ratio = bmax / amax;
  if (ratio < 1.0E-6f && !is_no(s, s.ANSSYM))
    for (float& e : s.BMAT.v) e = 0.0f;
}

}  // namespace torvisk
