// The carpet's values against laminate theory worked out here another way:
// [A]/h from the stiffness invariants U1 ... U5 (Tsai & Pagano), whose cos 2θ
// and cos 4θ terms make the fractions' sums by hand, and the plies' stresses
// from the strain transformation written out term by term.
#include "design/carpet.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "mechanics/test_materials.h"

namespace torvisk::design {
namespace {

struct Invariants {
  double Q11, Q22, Q12, Q66;
  double U1, U2, U3, U4, U5;
};

Invariants invariants(const mech::Material& m) {
  Invariants v;
  const double delta = 1 - m.nu12 * m.nu12 * m.E2 / m.E1;
  v.Q11 = m.E1 / delta;
  v.Q22 = m.E2 / delta;
  v.Q12 = m.nu12 * m.E2 / delta;
  v.Q66 = m.G12;
  v.U1 = (3 * v.Q11 + 3 * v.Q22 + 2 * v.Q12 + 4 * v.Q66) / 8;
  v.U2 = (v.Q11 - v.Q22) / 2;
  v.U3 = (v.Q11 + v.Q22 - 2 * v.Q12 - 4 * v.Q66) / 8;
  v.U4 = (v.Q11 + v.Q22 + 6 * v.Q12 - 4 * v.Q66) / 8;
  v.U5 = (v.Q11 + v.Q22 - 2 * v.Q12 + 4 * v.Q66) / 8;
  return v;
}

// A/h of the family: cos 2θ is 1, 0, -1 and cos 4θ is 1, -1, 1 at 0, ±45, 90;
// the ±45 pair's sin terms cancel, so A16 = A26 = 0.
struct Orthotropic {
  double A11, A22, A12, A66;
};
Orthotropic family(const Invariants& v, double f0, double f45, double f90) {
  const double c2 = f0 - f90, c4 = f0 - f45 + f90;
  return {v.U1 + v.U2 * c2 + v.U3 * c4, v.U1 - v.U2 * c2 + v.U3 * c4, v.U4 - v.U3 * c4,
          v.U5 - v.U3 * c4};
}

TEST(Carpet, ConstantsAgreeWithTheInvariants) {
  const mech::Material m = mech::t300_5208();
  const Invariants v = invariants(m);
  for (CarpetProperty p : {CarpetProperty::Ex, CarpetProperty::Ey, CarpetProperty::Gxy,
                           CarpetProperty::nuxy}) {
    CarpetOptions o;
    o.property = p;
    const std::vector<CarpetPoint> points = carpet(m, o);
    ASSERT_EQ(points.size(), 66u);
    for (const CarpetPoint& c : points) {
      SCOPED_TRACE(std::string(name(p)) + " at " + std::to_string(c.f0) + "/" +
                   std::to_string(c.f45) + "/" + std::to_string(c.f90));
      EXPECT_EQ(c.f0 + c.f45 + c.f90, 100);
      const Orthotropic a = family(v, c.f0 / 100.0, c.f45 / 100.0, c.f90 / 100.0);
      const double det = a.A11 * a.A22 - a.A12 * a.A12;
      const double expected = p == CarpetProperty::Ex    ? det / a.A22
                              : p == CarpetProperty::Ey  ? det / a.A11
                              : p == CarpetProperty::Gxy ? a.A66
                                                         : a.A12 / a.A22;
      ASSERT_TRUE(c.value);
      EXPECT_NEAR(*c.value, expected, 1e-12 * std::fabs(expected) + 1e-15);
    }
  }
}

// The order of the grid: f0 outermost, f45 within it, each in steps of 10 %.
TEST(Carpet, GridRunsByF0ThenF45) {
  const std::vector<CarpetPoint> points = carpet(mech::t300_5208(), {});
  EXPECT_EQ(points[0].f0, 0);
  EXPECT_EQ(points[0].f45, 0);
  EXPECT_EQ(points[0].f90, 100);
  EXPECT_EQ(points[10].f45, 100);
  EXPECT_EQ(points[11].f0, 10);
  EXPECT_EQ(points[11].f45, 0);
  EXPECT_EQ(points.back().f0, 100);
}

// Published: quasi-isotropic T300/5208 has E = 69.7 GPa and nu = 0.30
// (Tsai & Hahn 1980, Table 7.1's material, the [0/±45/90] laminate); the
// unidirectional family is the ply itself.
TEST(Carpet, HandValues) {
  const mech::Material m = mech::t300_5208();
  CarpetOptions ex;
  EXPECT_NEAR(*carpet_value(m, 25, 50, 25, ex), 69.7e9, 0.1e9);
  EXPECT_NEAR(*carpet_value(m, 100, 0, 0, ex), 181e9, 1e-3);
  ex.property = CarpetProperty::Ey;
  EXPECT_NEAR(*carpet_value(m, 100, 0, 0, ex), 10.3e9, 1e-3);
  ex.property = CarpetProperty::nuxy;
  EXPECT_NEAR(*carpet_value(m, 25, 50, 25, ex), 0.30, 0.005);
  // [±45]: Gxy = (Q11 + Q22 - 2 Q12) / 4 = 46.59 GPa, worked by hand from
  // Q11 = 181.81, Q22 = 10.346, Q12 = 2.8970 GPa.
  ex.property = CarpetProperty::Gxy;
  EXPECT_NEAR(*carpet_value(m, 0, 100, 0, ex), 46.59e9, 0.01e9);
  // A unidirectional ply pulled along its fibres fails at Xt by every criterion
  // but Tsai-Wu, whose F12 term is idle when sigma2 = 0 and whose linear term
  // F1 vanishes for Xt = Xc.
  CarpetOptions fpf;
  fpf.property = CarpetProperty::FPF;
  for (int c = 0; c < mech::kCriteria; ++c) {
    if (static_cast<mech::Criterion>(c) == mech::Criterion::max_strain) continue;  // nu12 strain
    fpf.criterion = static_cast<mech::Criterion>(c);
    EXPECT_NEAR(*carpet_value(m, 100, 0, 0, fpf), 1500e6, 1e-3) << mech::name(fpf.criterion);
  }
  // Across the fibres: Yt in tension, Yc in compression.
  fpf.criterion = mech::Criterion::max_stress;
  EXPECT_NEAR(*carpet_value(m, 0, 0, 100, fpf), 40e6, 1e-6);
  fpf.compression = true;
  EXPECT_NEAR(*carpet_value(m, 0, 0, 100, fpf), 246e6, 1e-6);
}

// The plies' 1-2 stresses under a unit sigma_x on the family, term by term.
struct PlyStress {
  double s1, s2, t12;
};
PlyStress ply_stress(const Invariants& v, const Orthotropic& a, double sigma, double theta) {
  const double det = a.A11 * a.A22 - a.A12 * a.A12;
  const double ex = sigma * a.A22 / det, ey = -sigma * a.A12 / det;  // gamma_xy = 0
  const double t = theta * std::numbers::pi / 180, c = std::cos(t), s = std::sin(t);
  const double e1 = c * c * ex + s * s * ey, e2 = s * s * ex + c * c * ey;
  const double g12 = -2 * c * s * ex + 2 * c * s * ey;
  return {v.Q11 * e1 + v.Q12 * e2, v.Q12 * e1 + v.Q22 * e2, v.Q66 * g12};
}

// FPF by maximum stress and by Tsai-Wu, each ply's failure stress found here
// by hand: the smallest limit over |component| for the one, the positive root
// of the quadratic in the stress for the other; only the families present fail.
TEST(Carpet, FirstPlyFailureAgreesWithTheCriteriaByHand) {
  const mech::Material m = mech::t300_5208();
  const mech::Strengths& st = *m.strengths;
  const Invariants v = invariants(m);
  for (bool compression : {false, true})
    for (mech::Criterion criterion : {mech::Criterion::max_stress, mech::Criterion::tsai_wu}) {
      CarpetOptions o;
      o.property = CarpetProperty::FPF;
      o.criterion = criterion;
      o.compression = compression;
      for (const CarpetPoint& c : carpet(m, o)) {
        const Orthotropic a = family(v, c.f0 / 100.0, c.f45 / 100.0, c.f90 / 100.0);
        double least = INFINITY;
        const std::pair<int, double> plies[] = {{c.f0, 0}, {c.f45, 45}, {c.f45, -45}, {c.f90, 90}};
        for (auto [fraction, theta] : plies) {
          if (fraction == 0) continue;
          const PlyStress p = ply_stress(v, a, compression ? -1 : 1, theta);
          double at;
          if (criterion == mech::Criterion::max_stress) {
            at = INFINITY;
            if (p.s1 != 0) at = std::min(at, (p.s1 > 0 ? st.Xt : st.Xc) / std::fabs(p.s1));
            if (p.s2 != 0) at = std::min(at, (p.s2 > 0 ? st.Yt : st.Yc) / std::fabs(p.s2));
            if (p.t12 != 0) at = std::min(at, st.S / std::fabs(p.t12));
          } else {
            const double F11 = 1 / (st.Xt * st.Xc), F22 = 1 / (st.Yt * st.Yc), F66 = 1 / (st.S * st.S);
            const double F12 = -0.5 * std::sqrt(F11 * F22);
            const double qa = F11 * p.s1 * p.s1 + F22 * p.s2 * p.s2 + F66 * p.t12 * p.t12 +
                              2 * F12 * p.s1 * p.s2;
            const double qb = (1 / st.Xt - 1 / st.Xc) * p.s1 + (1 / st.Yt - 1 / st.Yc) * p.s2;
            at = (-qb + std::sqrt(qb * qb + 4 * qa)) / (2 * qa);
          }
          least = std::min(least, at);
        }
        SCOPED_TRACE(std::to_string(c.f0) + "/" + std::to_string(c.f45) + "/" + std::to_string(c.f90));
        ASSERT_TRUE(c.value);
        EXPECT_NEAR(*c.value, least, 1e-9 * least);
      }
    }
}

}  // namespace
}  // namespace torvisk::design
