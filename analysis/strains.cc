// Laminate strains and curvatures from the partitioned compliance, then the
// strains and stresses of every ply, first in the load axes x-y, then in the
// ply's material axes 1-2.
#include <cmath>

#include "analysis/analysis.h"
#include "analysis/matrix3.h"
#include "analysis/ply_angle.h"

namespace torvisk {

namespace {

// The distance from the mid-plane at which ply k is evaluated: its face
// farther from the mid-plane, with its sign, so that mirrored plies see
// opposite bending strains. The side is judged by the ply's centre, not by a
// face that may lie on the mid-plane: that face carries the round-off of the
// running thickness (-2.1E-9 instead of 0 in a 50-ply laminate), and the
// tolerance keeps the middle ply of an odd symmetric laminate on its upper face.
float evaluation_distance(const AnalysisState& s, int k) {
  const float centre = (s.ZSURF(k) + s.ZSURF(k + 1)) / 2.0f;
  const float lowest_upper_centre = -1.0E-4f * s.HTOT;
  return centre >= lowest_upper_centre ? s.ZSURF(k) : s.ZSURF(k + 1);
}

// Row k of a (ply, component) table set to a 3-vector.
void set_row(Array2<float, kMaxPlies, 3>& table, int k, const Vector3& v) {
  for (int c = 1; c <= 3; ++c) table(k, c) = v(c);
}

}  // namespace

void CASTXY(AnalysisState& s) {
  // Every load case is analysed from its loads, the strain-input flag
  // notwithstanding: no input ever supplies the strains themselves.
  // eps0 = A' N + B' M and kappa = C' N + D' M, for the mechanical loads and
  // the environmental resultants apart; the totals are environmental + mechanical.
  s.EPS0MC = add(mul(s.APRM, s.NMECH), mul(s.BPRM, s.MMECH));
  s.EPS0EN = add(mul(s.APRM, s.NENV), mul(s.BPRM, s.MENV));
  s.EPS0 = add(s.EPS0EN, s.EPS0MC);
  s.CURVMC = add(mul(s.CPRM, s.NMECH), mul(s.DPRM, s.MMECH));
  s.CURVEN = add(mul(s.CPRM, s.NENV), mul(s.DPRM, s.MENV));
  s.CURV = add(s.CURVEN, s.CURVMC);

  // The ply strains in x-y at the ply's evaluation distance d: eps0 + d kappa.
  for (int k = 1; k <= s.NPLY; ++k) {
    const float d = evaluation_distance(s, k);
    set_row(s.EXYMC, k, add(s.EPS0MC, scale(s.CURVMC, d)));
    set_row(s.EXYEN, k, add(s.EPS0EN, scale(s.CURVEN, d)));
  }
}

namespace {

// [T] maps stresses, and strains with the tensor shear, from x-y into 1-2.
void transformation(float theta_degrees, Matrix3& t) {
  const float theta = ply_angle(theta_degrees);
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  t(1, 1) = c * c;
  t(1, 2) = s * s;
  t(1, 3) = 2.0f * c * s;
  t(2, 1) = s * s;
  t(2, 2) = c * c;
  t(2, 3) = -2.0f * c * s;
  t(3, 1) = -c * s;
  t(3, 2) = c * s;
  t(3, 3) = c * c - s * s;
}

// Round-off of the trigonometry (cos 90 degrees, for one) and of [Q] below
// an absolute 1.0E-6 is cleared before the strains are rotated.
void clean(Matrix3& t, Matrix3& q) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      if (std::fabs(t(i, j)) < 1.0E-6f) t(i, j) = 0.0f;
      if (std::fabs(q(i, j)) < 1.0E-6f) q(i, j) = 0.0f;
    }
}

// x-y strains (engineering shear) to 1-2 strains (engineering shear).
void rotate_strain(const AnalysisState& s, const Matrix3& t, const float* xy, float* e12) {
  const Vector3 tensor = {{xy[0], xy[1], xy[2] / 2.0f}};
  MMULT(t.data(), tensor.data(), s.ITHREE, s.ITHREE, s.IONE, e12);
  e12[2] = e12[2] * 2.0f;
}

}  // namespace

void CAST12(AnalysisState& s) {
  const int n = s.ITHREE, one = s.IONE;
  Matrix3 TMAT;
  for (int k = 1; k <= s.NPLY; ++k) {
    transformation(s.THETA(k), TMAT);
    if (is_core_ply(s, k))
      for (float& q : s.QMAT.v) q = 0.0f;
    else
      FORMQ(s, s.MATNO(k));
    clean(TMAT, s.QMAT);
    rotate_strain(s, TMAT, s.EXYEN.row(k), s.E12EN.row(k));
    rotate_strain(s, TMAT, s.EXYMC.row(k), s.E12MC.row(k));
    // Residual: what the environment leaves after the free expansion.
    s.E12RS(k, 1) = s.E12EN(k, 1) - s.E12EX(k, 1);
    s.E12RS(k, 2) = s.E12EN(k, 2) - s.E12EX(k, 2);
    s.E12RS(k, 3) = s.E12EN(k, 3);
    MADD(s.E12MC.row(k), s.E12RS.row(k), n, one, s.E12TT.row(k));
    MMULT(s.QMAT.data(), s.E12EN.row(k), n, n, one, s.S12EN.row(k));
    MMULT(s.QMAT.data(), s.E12MC.row(k), n, n, one, s.S12MC.row(k));
    MMULT(s.QMAT.data(), s.E12RS.row(k), n, n, one, s.S12RS.row(k));
    MADD(s.S12MC.row(k), s.S12RS.row(k), n, one, s.S12TT.row(k));
  }
}

}  // namespace torvisk
