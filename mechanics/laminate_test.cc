// Laminate theory in double precision: worked cases by hand and invariants.
#include "mechanics/laminate.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "mechanics/test_materials.h"

namespace torvisk::mech {
namespace {

// E1 = 100, E2 = 10, G12 = 5, nu12 = 0.25: nu21 = 0.025, delta = 0.99375 =
// 159/160, so Q11 = 16000/159, Q22 = 1600/159, Q12 = 400/159, Q66 = 5.
Material simple_material() {
  Material m;
  m.name = "simple";
  m.E1 = 100;
  m.E2 = 10;
  m.G12 = 5;
  m.nu12 = 0.25;
  m.alpha1 = 1e-6;
  m.alpha2 = 30e-6;
  m.beta1 = 0.01;
  m.beta2 = 0.6;
  return m;
}
constexpr double kQ11 = 16000.0 / 159, kQ22 = 1600.0 / 159, kQ12 = 400.0 / 159, kQ66 = 5;

Laminate layup(const Material& m, const std::vector<double>& angles, double t) {
  Laminate l;
  l.materials = {m};
  for (double a : angles) l.plies.push_back({a, t, 0, false});
  return l;
}

// Largest entry of a - b against the largest of a, so a test reads "equal to
// about n digits" whatever the units.
double relative_difference(const Mat3& a, const Mat3& b) {
  return (a - b).cwiseAbs().maxCoeff() / a.cwiseAbs().maxCoeff();
}

// Symmetry about the mid-plane: ply k and ply n+1-k alike in thickness and in
// angle and material, or both core; a middle ply of an odd stack is its own twin.
TEST(Symmetry, PliesMirroredAboutTheMidPlane) {
  struct Row {
    const char* what;
    std::vector<Ply> plies;
    bool symmetric;
  };
  const Ply p0{0, 1, 0, false}, p90{90, 1, 0, false}, p45{45, 1, 0, false};
  const Ply thick0{0, 2, 0, false}, other0{0, 1, 1, false}, core{0, 3, -1, true};
  const Ply core_thin{0, 1, -1, true};
  const std::vector<Row> rows = {
      {"no plies", {}, true},
      {"one ply", {p45}, true},
      {"[0/90]s", {p0, p90, p90, p0}, true},
      {"[0/90/0]", {p0, p90, p0}, true},
      {"[0/90]", {p0, p90}, false},
      {"[45/-45] by angle", {p45, Ply{-45, 1, 0, false}}, false},
      {"thickness differs", {p0, thick0}, false},
      {"material differs", {p0, other0}, false},
      {"core in the middle", {p0, core, p0}, true},
      {"core against a ply", {core_thin, p0}, false},
      {"two cores", {core, core}, true},
  };
  for (const Row& row : rows) {
    Laminate l;
    l.materials = {simple_material(), simple_material()};
    l.plies = row.plies;
    EXPECT_EQ(is_symmetric(l), row.symmetric) << row.what;
  }
}

TEST(ReducedStiffness, IsTheHandWorkedMatrix) {
  const Mat3 Q = reduced_stiffness(simple_material());
  Mat3 expected;
  expected << kQ11, kQ12, 0, kQ12, kQ22, 0, 0, 0, kQ66;
  EXPECT_LT(relative_difference(expected, Q), 1e-15);
}

TEST(Stiffness, OnePlyAtZeroIsQTimesThickness) {
  const Response r = analyse(layup(simple_material(), {0}, 2.0), LoadCase{});
  Mat3 Q;
  Q << kQ11, kQ12, 0, kQ12, kQ22, 0, 0, 0, kQ66;
  EXPECT_LT(relative_difference(2.0 * Q, r.A), 1e-15);
  EXPECT_EQ(r.B.cwiseAbs().maxCoeff(), 0.0);
  EXPECT_LT(relative_difference(Q * (8.0 / 12.0), r.D), 1e-15);  // t^3 / 12
  EXPECT_DOUBLE_EQ(r.thickness, 2.0);
  EXPECT_EQ(r.z, (std::vector<double>{1.0, -1.0}));
}

// At 90 degrees 1 and 2 change places; the 16 and 26 terms are the round-off
// of cos 90 (about 1e-16 of the rest), not zeroed.
TEST(Stiffness, RotationBy90SwapsOneAndTwo) {
  const Response r = analyse(layup(simple_material(), {90}, 0.5), LoadCase{});
  EXPECT_NEAR(r.A(0, 0), 0.5 * kQ22, 1e-13);
  EXPECT_NEAR(r.A(1, 1), 0.5 * kQ11, 1e-13);
  EXPECT_NEAR(r.A(0, 1), 0.5 * kQ12, 1e-13);
  EXPECT_NEAR(r.A(2, 2), 0.5 * kQ66, 1e-13);
  EXPECT_LT(std::fabs(r.A(0, 2)), 1e-14);
  EXPECT_LT(std::fabs(r.A(1, 2)), 1e-14);
  EXPECT_NEAR(r.constants.Ex, 10, 1e-12);
  EXPECT_NEAR(r.constants.Ey, 100, 1e-12);
  EXPECT_NEAR(r.constants.nuxy, 0.025, 1e-15);  // the minor ratio along x now
  EXPECT_NEAR(r.constants.nuyx, 0.25, 1e-15);

  // A strain along x is a strain across the fibres; shear changes sign.
  LoadCase load;
  load.N = Vec3(1, 0, 0.3);
  const Response loaded = analyse(layup(simple_material(), {90}, 0.5), load);
  const FaceState& top = loaded.plies[0].faces[0];
  EXPECT_NEAR(top.strain_12.total(0), top.strain_xy.total(1), 1e-15);
  EXPECT_NEAR(top.strain_12.total(1), top.strain_xy.total(0), 1e-15);
  EXPECT_NEAR(top.strain_12.total(2), -top.strain_xy.total(2), 1e-15);
  EXPECT_NEAR(top.stress_12.total(1), 2.0, 1e-13);  // N / t
  EXPECT_NEAR(top.stress_12.total(2), -0.6, 1e-13);
}

// At 45 degrees, by hand from the rotation: Qbar11 = (Q11 + Q22 + 2 Q12 + 4 Q66) / 4,
// Qbar12 = (Q11 + Q22 + 2 Q12 - 4 Q66) / 4, Qbar66 = (Q11 + Q22 - 2 Q12) / 4,
// Qbar16 = Qbar26 = (Q11 - Q22) / 4.
TEST(Stiffness, PlyAt45IsTheHandRotation) {
  const Response r = analyse(layup(simple_material(), {45}, 1.0), LoadCase{});
  const double sum = kQ11 + kQ22;
  EXPECT_NEAR(r.A(0, 0), (sum + 2 * kQ12 + 4 * kQ66) / 4, 1e-12);
  EXPECT_NEAR(r.A(1, 1), (sum + 2 * kQ12 + 4 * kQ66) / 4, 1e-12);
  EXPECT_NEAR(r.A(0, 1), (sum + 2 * kQ12 - 4 * kQ66) / 4, 1e-12);
  EXPECT_NEAR(r.A(2, 2), (sum - 2 * kQ12) / 4, 1e-12);
  EXPECT_NEAR(r.A(0, 2), (kQ11 - kQ22) / 4, 1e-12);
  EXPECT_NEAR(r.A(1, 2), (kQ11 - kQ22) / 4, 1e-12);
  EXPECT_EQ(r.A(1, 0), r.A(0, 1));
}

// [0/90], ply 1 from z = t to 0, ply 2 from 0 to -t:
// B = 1/2 Q0 t^2 - 1/2 Q90 t^2, so B11 = -B22 = (Q11 - Q22) t^2 / 2.
TEST(Stiffness, UnsymmetricCrossPlyCouples) {
  const double t = 0.25;
  const Response r = analyse(layup(simple_material(), {0, 90}, t), LoadCase{});
  EXPECT_NEAR(r.B(0, 0), (kQ11 - kQ22) * t * t / 2, 1e-13);
  EXPECT_NEAR(r.B(1, 1), -(kQ11 - kQ22) * t * t / 2, 1e-13);
  EXPECT_LT(std::fabs(r.B(0, 1)), 1e-15);
  EXPECT_LT(std::fabs(r.B(2, 2)), 1e-15);
  EXPECT_TRUE(r.constants.apparent);
}

TEST(Stiffness, SymmetricLayupsHaveNoCoupling) {
  const std::vector<std::vector<double>> layups = {
      {0, 90, 90, 0}, {0, 45, -45, 90, 90, -45, 45, 0}, {30, -30, 10, -30, 30}, {45, -45, -45, 45}};
  for (const auto& angles : layups) {
    SCOPED_TRACE(angles.size());
    const Response r = analyse(layup(t300_5208(), angles, 0.125e-3), LoadCase{});
    const double scale = std::sqrt(r.A.cwiseAbs().maxCoeff() * r.D.cwiseAbs().maxCoeff());
    EXPECT_LT(r.B.cwiseAbs().maxCoeff(), 1e-12 * scale);
    EXPECT_FALSE(r.constants.apparent);
  }
}

// A mirrored stack of unequal thicknesses: its middle face is exactly z = 0 and
// the middle ply of an odd stack straddles it exactly symmetrically.
TEST(PlyFaces, MirroredStackIsExactAboutTheMidPlane) {
  Laminate even = layup(simple_material(), {0, 0, 0, 0, 0, 0}, 0);
  const double even_t[] = {0.1, 0.7, 0.3, 0.3, 0.7, 0.1};
  for (int k = 0; k < 6; ++k) even.plies[k].thickness = even_t[k];
  const std::vector<double> z = ply_faces(even);
  EXPECT_EQ(z[3], 0.0);
  EXPECT_EQ(z[0], -z[6]);
  EXPECT_EQ(z[1], -z[5]);

  Laminate odd = layup(simple_material(), {0, 0, 0, 0, 0}, 0);
  const double odd_t[] = {0.1, 0.7, 0.3, 0.7, 0.1};
  for (int k = 0; k < 5; ++k) odd.plies[k].thickness = odd_t[k];
  const std::vector<double> zo = ply_faces(odd);
  EXPECT_EQ(zo[2], -zo[3]);
  EXPECT_NEAR(zo[2], 0.15, 1e-16);
}

// Plies of several materials, one of them possibly a core, at random angles
// and thicknesses: the laminates of the invariant tests.
Laminate random_laminate(std::mt19937& rng, bool with_core) {
  std::uniform_real_distribution<double> angle(-90, 90), thickness(0.1e-3, 0.3e-3);
  std::uniform_int_distribution<int> count(1, 9);
  Laminate l;
  Material glass = simple_material();
  glass.E1 = 38.6e9;
  glass.E2 = 8.27e9;
  glass.G12 = 4.14e9;
  glass.nu12 = 0.26;
  glass.alpha1 = 8.6e-6;
  glass.alpha2 = 22.1e-6;
  l.materials = {t300_5208(), glass};
  const int n = count(rng);
  for (int k = 0; k < n; ++k) l.plies.push_back({angle(rng), thickness(rng), k % 2, false});
  if (with_core) {
    Ply core;
    core.core = true;
    core.thickness = 5e-3;
    l.plies.insert(l.plies.begin() + n / 2, core);
  }
  return l;
}

LoadCase random_load(std::mt19937& rng) {
  std::uniform_real_distribution<double> force(-1e5, 1e5), moment(-50, 50);
  LoadCase load;
  load.N = Vec3(force(rng), force(rng), force(rng));
  load.M = Vec3(moment(rng), moment(rng), moment(rng));
  load.temperature = 21;
  load.cure_temperature = 177;
  load.moisture = {0.5, 1.5};
  return load;
}

TEST(Compliance, TimesStiffnessIsTheIdentity) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    const Response r = analyse(random_laminate(rng, trial % 3 == 0), LoadCase{});
    Eigen::Matrix<double, 6, 6> abd, inverse;
    abd << r.A, r.B, r.B, r.D;
    inverse << r.Ap, r.Bp, r.Cp, r.Dp;
    const Eigen::Matrix<double, 6, 6> product = abd * inverse;
    // Off-diagonal blocks carry an inverse length (or a length): measure each block
    // against the sizes of the terms that make it.
    const double h = r.thickness;
    const Mat3 AA = product.topLeftCorner(3, 3), DD = product.bottomRightCorner(3, 3);
    const Mat3 AB = product.topRightCorner(3, 3), BA = product.bottomLeftCorner(3, 3);
    EXPECT_LT((AA - Mat3::Identity()).cwiseAbs().maxCoeff(), 1e-9);
    EXPECT_LT((DD - Mat3::Identity()).cwiseAbs().maxCoeff(), 1e-9);
    EXPECT_LT(AB.cwiseAbs().maxCoeff() * h, 1e-9);
    EXPECT_LT(BA.cwiseAbs().maxCoeff() / h, 1e-9);
  }
}

TEST(Compliance, SingularLaminateIsAnError) {
  Laminate flat = layup(simple_material(), {0, 90}, 0.0);
  EXPECT_THROW(analyse(flat, LoadCase{}), SingularLaminate);
  Laminate core_only;
  core_only.plies.push_back({0, 1e-2, -1, true});
  EXPECT_THROW(analyse(core_only, LoadCase{}), SingularLaminate);
  // A ply with no shear modulus leaves [A] without a shear pivot.
  Material no_shear = simple_material();
  no_shear.G12 = 0;
  try {
    analyse(layup(no_shear, {0, 0}, 1.0), LoadCase{});
    FAIL() << "no SingularLaminate";
  } catch (const SingularLaminate& e) {
    EXPECT_NE(std::string(e.what()).find("singular"), std::string::npos);
  }
}

TEST(Constants, OnePlyAtZeroGivesTheMaterial) {
  const Response r = analyse(layup(simple_material(), {0}, 0.3), LoadCase{});
  const Constants& k = r.constants;
  EXPECT_NEAR(k.Ex, 100, 1e-12);
  EXPECT_NEAR(k.Ey, 10, 1e-13);
  EXPECT_NEAR(k.Gxy, 5, 1e-13);
  EXPECT_NEAR(k.nuxy, 0.25, 1e-15);
  EXPECT_NEAR(k.nuyx, 0.025, 1e-15);
  EXPECT_NEAR(k.Efx, 100, 1e-11);
  EXPECT_NEAR(k.Efy, 10, 1e-12);
  EXPECT_NEAR(k.Gfxy, 5, 1e-12);
  EXPECT_NEAR(k.nufxy, 0.25, 1e-14);
  EXPECT_NEAR(k.nufyx, 0.025, 1e-14);
  EXPECT_FALSE(k.apparent);
}

// A quasi-isotropic layup is isotropic in its plane: Ex = Ey and
// Gxy = Ex / (2 (1 + nuxy)).
TEST(Constants, QuasiIsotropicIsIsotropicInPlane) {
  const Response r = analyse(layup(t300_5208(), {0, 45, -45, 90, 90, -45, 45, 0}, 0.125e-3),
                             LoadCase{});
  const Constants& k = r.constants;
  EXPECT_NEAR(k.Ey / k.Ex, 1, 1e-12);
  EXPECT_NEAR(k.Gxy * 2 * (1 + k.nuxy) / k.Ex, 1, 1e-12);
  EXPECT_NEAR(k.nuxy, k.nuyx, 1e-12);
  EXPECT_GT(k.Efx, k.Efy);  // the 0-degree plies are outermost
}

// Simpson's rule is exact for the stress (linear in z within a ply) and for
// stress times z: through the thickness they add up to N and M, whatever the
// environment, since the residual stresses are self-equilibrated.
TEST(PlyFaces, StressesThroughTheThicknessBalanceTheLoads) {
  std::mt19937 rng(34);
  for (int trial = 0; trial < 50; ++trial) {
    SCOPED_TRACE(trial);
    const LoadCase load = random_load(rng);
    const Response r = analyse(random_laminate(rng, trial % 2 == 0), load);
    Vec3 N = Vec3::Zero(), M = Vec3::Zero(), N_residual = Vec3::Zero();
    for (const PlyResponse& p : r.plies) {
      const FaceState &top = p.faces[0], &mid = p.faces[1], &bottom = p.faces[2];
      const double t = top.z - bottom.z;
      N += t / 6 * (top.stress_xy.total + 4 * mid.stress_xy.total + bottom.stress_xy.total);
      M += t / 6 * (top.z * top.stress_xy.total + 4 * mid.z * mid.stress_xy.total +
                    bottom.z * bottom.stress_xy.total);
      N_residual += t / 6 * (top.stress_xy.residual + 4 * mid.stress_xy.residual +
                             bottom.stress_xy.residual);
    }
    EXPECT_LT((N - load.N).cwiseAbs().maxCoeff(), 1e-9 * load.N.cwiseAbs().maxCoeff());
    EXPECT_LT((M - load.M).cwiseAbs().maxCoeff(), 1e-9 * load.M.cwiseAbs().maxCoeff());
    EXPECT_LT(N_residual.cwiseAbs().maxCoeff(), 1e-9 * r.N_thermal.cwiseAbs().maxCoeff());
  }
}

// Every face's split holds together: total = mechanical + residual, residual =
// environmental - expansional, measured = eps0 + z kappa, stresses [Q] times
// strains, and x-y and 1-2 are the same state.
TEST(PlyFaces, SplitIsConsistentInBothAxes) {
  std::mt19937 rng(56);
  for (int trial = 0; trial < 20; ++trial) {
    const LoadCase load = random_load(rng);
    const Laminate l = random_laminate(rng, true);
    const Response r = analyse(l, load);
    for (std::size_t k = 0; k < r.plies.size(); ++k) {
      const Mat3 T = stress_rotation(l.plies[k].angle);
      for (const FaceState& f : r.plies[k].faces) {
        const Vec3 gauge = r.strain_total + f.z * r.curvature_total;
        EXPECT_LT((f.measured_xy - gauge).norm(), 1e-12 * gauge.norm() + 1e-20);
        EXPECT_LT((f.strain_12.total - f.strain_12.mechanical - f.strain_12.residual).norm(),
                  1e-15 * (f.strain_12.mechanical.norm() + f.strain_12.residual.norm()));
        // Stresses rotate with [T]; a core ply's are zero.
        EXPECT_LT((T * f.stress_xy.total - f.stress_12.total).norm(),
                  1e-9 * (f.stress_12.total.norm() + 1));
        if (l.plies[k].core) {
          EXPECT_EQ(f.stress_12.total.norm(), 0.0);
          EXPECT_EQ(f.strain_12.expansional.norm(), 0.0);
          EXPECT_EQ(f.strain_12.residual, f.strain_12.environmental);
        }
      }
    }
  }
}

// A single ply expands freely: the environment's strain is the free strain, so
// nothing is left to stress it. beta2 = 0.6 at 1.5 percent is 0.009.
TEST(PlyFaces, SinglePlyExpandsFreely) {
  LoadCase load;
  load.temperature = 120;
  load.cure_temperature = 20;
  load.moisture = {1.5};
  const Response r = analyse(layup(simple_material(), {30}, 0.2), load);
  for (const FaceState& f : r.plies[0].faces) {
    EXPECT_NEAR(f.strain_12.expansional(0), 1e-4 + 0.01 * 0.015, 1e-18);
    EXPECT_NEAR(f.strain_12.expansional(1), 30e-4 + 0.009, 1e-17);
    EXPECT_LT((f.strain_12.environmental - f.strain_12.expansional).norm(), 1e-15);
    EXPECT_LT(f.stress_12.total.norm(), 1e-12);
    EXPECT_LT((f.measured_12 - f.strain_12.expansional).norm(), 1e-15);
  }
  EXPECT_LT(r.curvature_environmental.norm(), 1e-12);
}

// Cooled from 177 to 21 degC, T300/5208 as [0/90]s and as [0/45/-45/90]s.
// Both expand isotropically in their plane, so every ply sees the same 1-2
// strain (e, e, 0), and the balance of forces gives, by hand,
//   e = [(Q11 + Q12) a1 + (Q12 + Q22) a2] dT / (Q11 + 2 Q12 + Q22) = -2.3773e-4,
//   s2 = Q12 (e - a1 dT) + Q22 (e - a2 dT) = +33.18 MPa, s1 = -s2:
// the transverse stress of the cool-down alone, against Yt = 40 MPa.
TEST(PlyFaces, CureStressesOfCrossPlyAndQuasiIsotropic) {
  LoadCase cure;
  cure.temperature = 21;
  cure.cure_temperature = 177;
  const std::vector<std::vector<double>> layups = {{0, 90, 90, 0},
                                                   {0, 45, -45, 90, 90, -45, 45, 0}};
  for (const auto& angles : layups) {
    SCOPED_TRACE(angles.size());
    const Response r = analyse(layup(t300_5208(), angles, 0.125e-3), cure);
    EXPECT_NEAR(r.strain_total(0), -2.3773e-4, 0.00005e-4);
    EXPECT_NEAR(r.strain_total(1), -2.3773e-4, 0.00005e-4);
    for (const PlyResponse& p : r.plies)
      for (const FaceState& f : p.faces) {
        EXPECT_NEAR(f.stress_12.total(0), -33.18e6, 0.005e6);
        EXPECT_NEAR(f.stress_12.total(1), 33.18e6, 0.005e6);
        EXPECT_NEAR(f.stress_12.total(2), 0, 1e-3);
      }
  }
}

// A sandwich: two 0-degree faces of thickness t on a core c. By hand,
// D11 = 2 Q11 ((c/2 + t)^3 - (c/2)^3) / 3, and the core carries nothing.
TEST(Stiffness, CoreMovesTheFacesOut) {
  const double t = 0.5, c = 4;
  Laminate l = layup(simple_material(), {0, 0}, t);
  l.plies.insert(l.plies.begin() + 1, Ply{0, c, -1, true});
  LoadCase load;
  load.M = Vec3(1, 0, 0);
  const Response r = analyse(l, load);
  EXPECT_NEAR(r.D(0, 0), 2 * kQ11 * (std::pow(c / 2 + t, 3) - std::pow(c / 2, 3)) / 3, 1e-10);
  EXPECT_NEAR(r.A(0, 0), 2 * t * kQ11, 1e-12);
  EXPECT_EQ(r.plies[1].faces[0].stress_xy.total.norm(), 0.0);
  // A positive moment stretches the top face and shortens the bottom one.
  EXPECT_GT(r.plies[0].faces[0].stress_xy.total(0), 0);
  EXPECT_NEAR(r.plies[2].faces[2].stress_xy.total(0), -r.plies[0].faces[0].stress_xy.total(0),
              1e-12);
}

}  // namespace
}  // namespace torvisk::mech
