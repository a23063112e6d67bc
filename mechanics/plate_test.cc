// The simply supported plate against textbook values and against the series'
// own closed forms where the terms do not couple.
#include "mechanics/plate.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "mechanics/test_materials.h"

namespace torvisk::mech {
namespace {

constexpr double kPi = std::numbers::pi;

// Aluminium as a ply material: E1 = E2, G12 = E / (2 (1 + nu)), so that any
// stack of it is the isotropic plate of the textbooks.
constexpr double kE = 70e9, kNu = 0.3, kRho = 2700;
Material isotropic() {
  Material m;
  m.name = "aluminium";
  m.E1 = m.E2 = kE;
  m.G12 = kE / (2 * (1 + kNu));
  m.nu12 = kNu;
  m.density = kRho;
  return m;
}

Laminate stack(const Material& m, const std::vector<double>& angles, double t) {
  Laminate l;
  l.materials = {m};
  for (double a : angles) l.plies.push_back({a, t, 0, false});
  return l;
}

// Eight plies of 0.25 mm at four angles: rotating an isotropic ply changes
// nothing, and the round-off it leaves in D16 and D26 must count as zero.
Laminate isotropic_plate() { return stack(isotropic(), {0, 45, -45, 90, 90, -45, 45, 0}, 0.25e-3); }
constexpr double kH = 2e-3;
const double kD = kE * kH * kH * kH / (12 * (1 - kNu * kNu));

Plate plate(double a, double b, int terms = 12) {
  Plate p;
  p.a = a, p.b = b, p.terms = terms;
  return p;
}

TEST(PlateStiffness, IsotropicStackHasTheIsotropicD) {
  bool reduced = true;
  const Mat3 D = plate_stiffness(isotropic_plate(), &reduced);
  EXPECT_FALSE(reduced);
  EXPECT_NEAR(D(0, 0) / kD, 1, 1e-12);
  EXPECT_NEAR(D(0, 1) / kD, kNu, 1e-12);
  EXPECT_NEAR(D(2, 2) / kD, (1 - kNu) / 2, 1e-12);
}

// k = Nx,cr b² / (pi² D): 4.00 for the square plate, and (m b/a + a/(m b))²
// over the half-waves m for others (Timoshenko & Gere 1961, Theory of Elastic
// Stability, §9.2, Fig. 9-3): 4.00 at a/b = 2 with m = 2; at a/b = √2 the
// curves of m = 1 and m = 2 cross at k = 4.5, and the tie names m = 1.
TEST(PlateBuckling, IsotropicUniaxialCompressionGivesTheTextbookK) {
  const struct {
    double a, b, k;
    int m;
  } rows[] = {{1.0, 1.0, 4.0, 1}, {2.0, 1.0, 4.0, 2}, {std::sqrt(2.0), 1.0, 4.5, 1},
              {0.5, 1.0, 6.25, 1}, {3.0, 1.0, 4.0, 3}};
  for (const auto& row : rows) {
    const Buckling b = plate_buckling(isotropic_plate(), Vec3(-1, 0, 0), plate(row.a, row.b));
    ASSERT_TRUE(b.lambda) << row.a;
    EXPECT_TRUE(b.closed_form);
    EXPECT_NEAR(*b.lambda * row.b * row.b / (kPi * kPi * kD), row.k, 1e-9) << row.a;
    EXPECT_EQ(b.m, row.m) << row.a;
    EXPECT_EQ(b.n, 1) << row.a;
  }
}

// Square plate in pure shear: k = Nxy,cr b² / (pi² D) = 9.34 (Timoshenko & Gere
// 1961, §9.7, after Stein & Neff 1947). The series converges to it from above;
// an independent Galerkin of the same series with the energy integrals by
// Gauss quadrature (numpy) gives 9.32511 with 12 terms and 9.32457 with 20.
TEST(PlateBuckling, IsotropicSquareInShearGivesTheTextbookK) {
  const Buckling b12 = plate_buckling(isotropic_plate(), Vec3(0, 0, 1), plate(1, 1, 12));
  const Buckling b20 = plate_buckling(isotropic_plate(), Vec3(0, 0, -1), plate(1, 1, 20));
  ASSERT_TRUE(b12.lambda && b20.lambda);
  EXPECT_FALSE(b12.closed_form);
  EXPECT_NEAR(*b12.lambda / (kPi * kPi * kD), 9.32511, 2e-5);
  EXPECT_NEAR(*b20.lambda / (kPi * kPi * kD), 9.32457, 2e-5);
  EXPECT_NEAR(*b20.lambda / (kPi * kPi * kD), 9.34, 0.02);
  EXPECT_EQ(b20.m, 1);
  EXPECT_EQ(b20.n, 1);
}

TEST(PlateBuckling, NothingCompressingGivesNoFactor) {
  const Mat3 D = plate_stiffness(isotropic_plate());
  for (const Vec3& N : {Vec3(1, 0, 0), Vec3(1, 2, 0), Vec3(0, 0, 0)}) {
    EXPECT_FALSE(plate_buckling(D, N, plate(1, 1)).lambda) << N.transpose();
    EXPECT_FALSE(plate_buckling_series(D, N, plate(1, 1)).lambda) << N.transpose();
  }
  // Compression across with tension along still buckles, in half-waves along y.
  const Buckling b = plate_buckling(D, Vec3(10, -1, 0), plate(1, 1));
  ASSERT_TRUE(b.lambda);
  EXPECT_EQ(b.m, 1);
}

// A specially orthotropic laminate (cross-ply, D16 = D26 = 0): the closed form
// and the series' eigenvalue problem are the same problem, solved two ways.
TEST(PlateBuckling, SpeciallyOrthotropicClosedFormEqualsTheSeries) {
  const Laminate cross = stack(t300_5208(), {0, 90, 90, 0, 0, 90, 90, 0}, 0.125e-3);
  const Mat3 D = plate_stiffness(cross);
  const Vec3 loads[] = {Vec3(-1000, 0, 0), Vec3(0, -1000, 0), Vec3(-1000, -500, 0),
                        Vec3(-1000, 300, 0)};
  for (const Plate& p : {plate(0.5, 0.3), plate(0.3, 0.5), plate(1.2, 0.2)}) {
    for (const Vec3& N : loads) {
      const Buckling closed = plate_buckling(D, N, p);
      const Buckling series = plate_buckling_series(D, N, p);
      ASSERT_TRUE(closed.lambda && series.lambda);
      EXPECT_TRUE(closed.closed_form);
      EXPECT_NEAR(*series.lambda / *closed.lambda, 1, 1e-9) << p.a << " " << N.transpose();
      EXPECT_EQ(series.m, closed.m) << p.a << " " << N.transpose();
      EXPECT_EQ(series.n, closed.n) << p.a << " " << N.transpose();
    }
  }
}

// [±45]s of T300/5208 (0.5 mm), 0.5 m square, Nx: D16 and D26 couple the
// terms and lower the buckling load. An independent Galerkin (numpy, energy
// integrals by Gauss quadrature, 12 terms) gives 125.0542 N/m with D16 and
// D26 and 158.0430 N/m with them set to zero: 21 % lower.
TEST(PlateBuckling, PlusMinus45CouplingLowersTheLoad) {
  const Laminate pm45 = stack(t300_5208(), {45, -45, -45, 45}, 0.125e-3);
  Mat3 D = plate_stiffness(pm45);
  const Buckling coupled = plate_buckling(D, Vec3(-1, 0, 0), plate(0.5, 0.5));
  D(0, 2) = D(2, 0) = D(1, 2) = D(2, 1) = 0;
  const Buckling orthotropic = plate_buckling(D, Vec3(-1, 0, 0), plate(0.5, 0.5));
  ASSERT_TRUE(coupled.lambda && orthotropic.lambda);
  EXPECT_FALSE(coupled.closed_form);
  EXPECT_TRUE(orthotropic.closed_form);
  EXPECT_NEAR(*coupled.lambda, 125.0542, 1e-3);
  EXPECT_NEAR(*orthotropic.lambda, 158.0430, 1e-3);
  EXPECT_LT(*coupled.lambda, *orthotropic.lambda);
}

// D16 > 0 favours one sign of shear: positive and negative Nxy buckle at
// different loads, and the mirror-image laminate swaps them.
TEST(PlateBuckling, ShearSignMattersWithD16) {
  const Laminate plus = stack(t300_5208(), {45, -45, -45, 45}, 0.125e-3);
  const Laminate minus = stack(t300_5208(), {-45, 45, 45, -45}, 0.125e-3);
  const Plate p = plate(0.5, 0.5);
  const Buckling pp = plate_buckling(plus, Vec3(0, 0, 1), p);
  const Buckling pn = plate_buckling(plus, Vec3(0, 0, -1), p);
  const Buckling mp = plate_buckling(minus, Vec3(0, 0, 1), p);
  const Buckling mn = plate_buckling(minus, Vec3(0, 0, -1), p);
  ASSERT_TRUE(pp.lambda && pn.lambda && mp.lambda && mn.lambda);
  // The independent Galerkin: 157.638 N/m for +Nxy, 525.578 N/m for -Nxy.
  EXPECT_NEAR(*pp.lambda, 157.638, 1e-3);
  EXPECT_NEAR(*pn.lambda, 525.578, 1e-3);
  EXPECT_NEAR(*pp.lambda / *mn.lambda, 1, 1e-9);
  EXPECT_NEAR(*pn.lambda / *mp.lambda, 1, 1e-9);
}

// An unsymmetric laminate bends with D* = D - B A^-1 B: the inverse of the
// full inverse's D' block, found here by the laminate analysis instead.
TEST(PlateStiffness, UnsymmetricLaminateUsesTheReducedStiffness) {
  const Laminate l = stack(t300_5208(), {0, 90}, 0.125e-3);
  bool reduced = false;
  const Mat3 D = plate_stiffness(l, &reduced);
  EXPECT_TRUE(reduced);
  LoadCase none;
  const Response r = analyse(l, none);
  const Mat3 expected = r.Dp.inverse();
  EXPECT_LT((D - expected).cwiseAbs().maxCoeff(), 1e-9 * expected.cwiseAbs().maxCoeff());
  EXPECT_LT(D(0, 0), r.D(0, 0));  // the coupling softens the plate
}

// omega_mn = pi² ((m/a)² + (n/b)²) sqrt(D / (rho h)) for the isotropic plate:
// omega a² sqrt(rho h / D) = 2 pi² = 19.74 for the square's fundamental
// (Leissa 1969, Vibration of Plates, NASA SP-160, Table 4.19). The first ten
// of the square are m² + n² = 2, 5, 5, 8, 10, 10, 13, 13, 17, 17, the pairs
// of a tie named by m, then n.
TEST(PlateVibration, IsotropicSquareFrequencies) {
  const double a = 0.6;
  Plate p = plate(a, a);
  const PlateResponse r = analyse_plate(isotropic_plate(), {}, p, UnitSystem::SI);
  ASSERT_TRUE(r.mass_per_area && r.frequencies);
  EXPECT_NEAR(*r.mass_per_area, kRho * kH, 1e-12);
  const int mn[10][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3}, {3, 1}, {2, 3}, {3, 2}, {1, 4}, {4, 1}};
  ASSERT_EQ(r.frequencies->size(), 10u);
  for (int k = 0; k < 10; ++k) {
    const Frequency& f = (*r.frequencies)[k];
    EXPECT_EQ(f.m, mn[k][0]) << k;
    EXPECT_EQ(f.n, mn[k][1]) << k;
    const double squares = mn[k][0] * mn[k][0] + mn[k][1] * mn[k][1];
    const double omega = kPi * kPi * squares / (a * a) * std::sqrt(kD / (kRho * kH));
    EXPECT_NEAR(f.hz / (omega / (2 * kPi)), 1, 1e-12) << k;
  }
  EXPECT_NEAR((*r.frequencies)[0].hz * 2 * kPi * a * a * std::sqrt(kRho * kH / kD), 2 * kPi * kPi, 1e-9);
}

// With D16 and D26 the series' eigenvalues stand in for the closed form; a
// rotated isotropic stack (round-off D16) must still give the closed form's.
TEST(PlateVibration, CoupledSeriesAgreesWhereTheCouplingVanishes) {
  Mat3 D = plate_stiffness(isotropic_plate());
  D(0, 2) = D(2, 0) = 1e-9 * kD;  // counts: the series path, but barely coupled
  const std::vector<Frequency> f = plate_frequencies(D, kRho * kH, plate(0.6, 0.6));
  ASSERT_EQ(f.size(), 10u);
  const double fundamental = kPi / (0.6 * 0.6) * std::sqrt(kD / (kRho * kH));
  EXPECT_NEAR(f[0].hz / fundamental, 1, 1e-6);
  EXPECT_EQ(f[0].m, 1);
  EXPECT_EQ(f[0].n, 1);
  EXPECT_NEAR(f[9].hz / (fundamental * 17 / 2), 1, 1e-6);
}

// US densities are weights: rho h / g with g = 386.0885826771654 in/s².
TEST(PlateVibration, UsUnitsTakeTheMassAsWeightOverG) {
  Material m = isotropic();
  m.E1 = m.E2 = 10.0e6;  // psi
  m.G12 = 10.0e6 / 2.6;
  m.density = 0.1;       // lb/in³
  const Laminate l = stack(m, {0, 0}, 0.05);
  const double D = 10.0e6 * 0.001 / (12 * (1 - kNu * kNu));
  const PlateResponse r = analyse_plate(l, {}, plate(20, 20), UnitSystem::US);
  ASSERT_TRUE(r.frequencies);
  EXPECT_NEAR(*r.mass_per_area, 0.01, 1e-15);
  const double omega = 2 * kPi * kPi / 400 * std::sqrt(D / (0.01 / 386.0885826771654));
  EXPECT_NEAR((*r.frequencies)[0].hz / (omega / (2 * kPi)), 1, 1e-12);
}

TEST(PlateVibration, WithoutADensityThereAreNoFrequencies) {
  Laminate l = isotropic_plate();
  l.materials.push_back(t300_5208());  // no density
  l.plies[3].material = 1;
  const PlateResponse r = analyse_plate(l, {}, plate(1, 1), UnitSystem::SI);
  EXPECT_FALSE(r.frequencies);
  EXPECT_FALSE(r.mass_per_area);
  EXPECT_EQ(r.materials_without_density, std::vector<int>{1});
  EXPECT_FALSE(r.core_without_density);

  Laminate cored = isotropic_plate();
  cored.plies.insert(cored.plies.begin() + 4, Ply{0, 10e-3, -1, true});
  EXPECT_TRUE(analyse_plate(cored, {}, plate(1, 1), UnitSystem::SI).core_without_density);
  cored.core_density = 50;
  const PlateResponse with_core = analyse_plate(cored, {}, plate(1, 1), UnitSystem::SI);
  ASSERT_TRUE(with_core.mass_per_area);
  EXPECT_NEAR(*with_core.mass_per_area, kRho * kH + 50 * 10e-3, 1e-12);
}

// Uniform pressure on the isotropic square: w at the centre = 0.00406 q a⁴ / D
// and Mx = My = 0.0479 q a² there (Timoshenko & Woinowsky-Krieger 1959, Theory
// of Plates and Shells, §30, Table 8, nu = 0.3); toward -z and sagging
// (negative moments) under a positive pressure.
TEST(PlateBending, IsotropicSquareUnderUniformPressure) {
  Plate p = plate(0.8, 0.8);
  p.pressure = 1000;
  Material m = isotropic();
  Strengths s;
  s.Xt = s.Xc = s.Yt = s.Yc = 300e6;
  s.S = 170e6;
  m.strengths = s;
  const PlateResponse r = analyse_plate(stack(m, {0, 45, -45, 90, 90, -45, 45, 0}, 0.25e-3), {}, p,
                                        UnitSystem::SI);
  ASSERT_TRUE(r.bending);
  const Bending& b = *r.bending;
  const double qa4 = 1000 * std::pow(0.8, 4) / kD, qa2 = 1000 * 0.8 * 0.8;
  EXPECT_LT(b.w_max, 0);
  EXPECT_NEAR(b.w_max / qa4, -0.00406, 5e-6);
  EXPECT_NEAR(b.x, 0.4, 1e-3 * 0.8);
  EXPECT_NEAR(b.y, 0.4, 1e-3 * 0.8);
  EXPECT_NEAR(b.M[0] / qa2, -0.0479, 1e-4);
  EXPECT_NEAR(b.M[1] / qa2, -0.0479, 1e-4);
  EXPECT_NEAR(b.M[2] / qa2, 0, 1e-9);
  // The homogeneous plate's top face: sigma = 6 M / h², in compression.
  const FaceState& top = b.response.plies[0].faces[static_cast<int>(Face::top)];
  EXPECT_NEAR(top.stress_xy.total[0] / (6 * b.M[0] / (kH * kH)), 1, 1e-9);
  EXPECT_NEAR(top.stress_xy.total[1] / (6 * b.M[1] / (kH * kH)), 1, 1e-9);
  // Maximum stress at the outer faces: the pressure that brings sigma to 300 MPa.
  const FirstPlyFailure& f = b.response.first_ply[static_cast<int>(Criterion::max_stress)];
  ASSERT_TRUE(f.LF);
  EXPECT_NEAR(*f.LF, 300e6 / (6 * std::abs(b.M[0]) / (kH * kH)), 1e-6 * *f.LF);
}

// A specially orthotropic rectangle against Navier's series written out:
// A_mn = -16 q / (pi⁶ m n (D11 (m/a)⁴ + 2 (D12 + 2 D66) (m/a)² (n/b)² + D22 (n/b)⁴)).
TEST(PlateBending, OrthotropicRectangleMatchesNavier) {
  const Laminate cross = stack(t300_5208(), {0, 90, 90, 0, 0, 90, 90, 0}, 0.125e-3);
  Plate p = plate(0.5, 0.3);
  p.pressure = 2000;
  const PlateResponse r = analyse_plate(cross, {}, p, UnitSystem::SI);
  ASSERT_TRUE(r.bending);
  const Mat3& D = r.D;
  double w = 0, mx = 0;
  for (int m = 1; m <= 12; m += 2)
    for (int n = 1; n <= 12; n += 2) {
      const double x = m / 0.5, y = n / 0.3;
      const double k = D(0, 0) * x * x * x * x + 2 * (D(0, 1) + 2 * D(2, 2)) * x * x * y * y +
                       D(1, 1) * y * y * y * y;
      const double A = -16 * 2000 / (std::pow(kPi, 6) * m * n * k) * std::sin(m * kPi / 2) *
                       std::sin(n * kPi / 2);
      w += A;
      mx += A * kPi * kPi * (D(0, 0) * x * x + D(0, 1) * y * y);  // Mx = D11 kx + D12 ky, kx = -w,xx
    }
  EXPECT_NEAR(r.bending->w_max / w, 1, 1e-9);
  EXPECT_NEAR(r.bending->x, 0.25, 0.5e-3);
  EXPECT_NEAR(r.bending->y, 0.15, 0.3e-3);
  EXPECT_NEAR(r.bending->M[0] / mx, 1, 1e-9);
  EXPECT_LT(mx, 0);
}

// The ±45 plate deflects point-symmetrically about its centre, where its
// largest deflection stays; the independent Galerkin gives w there.
TEST(PlateBending, PlusMinus45PlateDeflectsMostAtTheCentre) {
  Plate p = plate(0.5, 0.5);
  p.pressure = 100;
  const PlateResponse r = analyse_plate(stack(t300_5208(), {45, -45, -45, 45}, 0.125e-3), {}, p,
                                        UnitSystem::SI);
  ASSERT_TRUE(r.bending);
  EXPECT_NEAR(r.bending->x, 0.25, 0.5e-3);
  EXPECT_NEAR(r.bending->y, 0.25, 0.5e-3);
  EXPECT_NEAR(r.bending->w_max, -0.0304175690, 1e-9);
  // The place is a maximum of |w|: no point near it deflects more.
  const Eigen::VectorXd A = plate_deflection(r.D, 100, p);
  for (double dx : {-0.01, 0.0, 0.01})
    for (double dy : {-0.01, 0.0, 0.01})
      EXPECT_LE(std::abs(plate_w(A, p, 0.25 + dx, 0.25 + dy)), std::abs(r.bending->w_max) * (1 + 1e-12));
}

// w = sin(pi x/a) sin(pi y/b) + 0.3 sin(2 pi x/a) sin(pi y/b) is largest
// off every grid point, where cos u + 0.6 cos 2u = 0 (u = pi x/a): cos u =
// (-1 + sqrt(3.88)) / 2.4, x/a = 0.367617..., and at y = b/2.
TEST(PlateBending, LargestDeflectionOffTheGridIsFoundByNewton) {
  const Plate p = plate(0.7, 0.3, 3);
  Eigen::VectorXd A = Eigen::VectorXd::Zero(9);
  A[0] = 1;          // (1, 1)
  A[3] = 0.3;        // (2, 1)
  const auto [x, y] = plate_largest(A, p);
  const double u = std::acos((-1 + std::sqrt(3.88)) / 2.4);
  EXPECT_NEAR(x, 0.7 * u / kPi, 1e-9);
  EXPECT_NEAR(y, 0.15, 1e-9);
  // The mirror image has its largest at the mirrored place.
  A[3] = -0.3;
  EXPECT_NEAR(plate_largest(A, p).first, 0.7 * (1 - u / kPi), 1e-9);
}

TEST(Plate, WithoutPressureThereIsNoBending) {
  LoadCase compression;
  compression.N = Vec3(-100, 0, 0);
  const PlateResponse r = analyse_plate(isotropic_plate(), {compression, LoadCase{}}, plate(1, 1),
                                        UnitSystem::SI);
  EXPECT_FALSE(r.bending);
  ASSERT_EQ(r.buckling.size(), 2u);
  ASSERT_TRUE(r.buckling[0].lambda);
  EXPECT_NEAR(*r.buckling[0].lambda, 4 * kPi * kPi * kD / 100, 1e-9 * *r.buckling[0].lambda);
  EXPECT_FALSE(r.buckling[1].lambda);
}

}  // namespace
}  // namespace torvisk::mech
