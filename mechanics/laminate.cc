// Classical laminate theory in double precision. The ply loop mirrors
//
//   A = sum Qbar_k (z_k - z_k+1),  B = 1/2 sum Qbar_k (z_k^2 - z_k+1^2),
//   D = 1/3 sum Qbar_k (z_k^3 - z_k+1^3),
//
// with z from the mid-plane, positive toward ply 1 (z_k the upper face of ply k),
// and Qbar = T^-1 Q T^-T, T the stress rotation from x-y into the ply's 1-2 axes.
#include "mechanics/laminate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace torvisk::mech {

Mat3 reduced_stiffness(const Material& m) {
  const double nu21 = m.nu12 * m.E2 / m.E1;
  const double delta = 1.0 - m.nu12 * nu21;
  Mat3 Q;
  Q << m.E1 / delta, m.nu12 * m.E2 / delta, 0,
       m.nu12 * m.E2 / delta, m.E2 / delta, 0,
       0, 0, m.G12;
  return Q;
}

namespace {

// [T] from the cosine and sine of the ply angle.
Mat3 rotation(double c, double s) {
  Mat3 T;
  T << c * c, s * s, 2 * c * s,
       s * s, c * c, -2 * c * s,
       -c * s, c * s, c * c - s * s;
  return T;
}

}  // namespace

Mat3 stress_rotation(double theta_degrees) {
  const double theta = theta_degrees * std::numbers::pi / 180.0;
  return rotation(std::cos(theta), std::sin(theta));
}

Mat3 strain_rotation(double theta_degrees) {
  // T^-1 is the rotation by -theta, so T^-T needs no numerical inverse.
  return stress_rotation(-theta_degrees).transpose();
}

bool is_symmetric(const Laminate& laminate) {
  const auto& plies = laminate.plies;
  for (std::size_t k = 0, n = plies.size(); k < n / 2; ++k) {
    const Ply& a = plies[k];
    const Ply& b = plies[n - 1 - k];
    if (a.core != b.core || a.thickness != b.thickness) return false;
    if (!a.core && (a.angle != b.angle || a.material != b.material)) return false;
  }
  return true;
}

std::vector<double> ply_faces(const Laminate& laminate) {
  // Each face from the thickness above it and the thickness below it, each
  // summed from its own outer face inward, so a mirrored stack puts its middle
  // face at exactly z = 0 and its middle ply's faces at exactly +-t/2.
  const std::size_t n = laminate.plies.size();
  std::vector<double> above(n + 1, 0.0), below(n + 1, 0.0);
  for (std::size_t k = 0; k < n; ++k) above[k + 1] = above[k] + laminate.plies[k].thickness;
  for (std::size_t k = n; k-- > 0;) below[k] = below[k + 1] + laminate.plies[k].thickness;
  std::vector<double> z(n + 1);
  for (std::size_t k = 0; k <= n; ++k) z[k] = (below[k] - above[k]) / 2.0;
  return z;
}

namespace {

const Material& ply_material(const Laminate& laminate, const Ply& ply, std::size_t k) {
  if (ply.material < 0 || static_cast<std::size_t>(ply.material) >= laminate.materials.size()) {
    std::ostringstream message;
    message << "ply " << k + 1 << " names material " << ply.material << ", but the laminate has "
            << laminate.materials.size();
    throw std::invalid_argument(message.str());
  }
  return laminate.materials[static_cast<std::size_t>(ply.material)];
}

}  // namespace

std::vector<PlySection> ply_sections(const Laminate& laminate, const LoadCase& load,
                                     const std::vector<double>& z) {
  const double delta_t = load.temperature - load.cure_temperature;  // service - cure
  std::vector<PlySection> plies(laminate.plies.size());
  for (std::size_t k = 0; k < plies.size(); ++k) {
    const Ply& ply = laminate.plies[k];
    PlySection& p = plies[k];
    p.z_top = z[k];
    p.z_bottom = z[k + 1];
    const double theta = ply.angle * std::numbers::pi / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    p.T = rotation(c, s);
    // T^-1 is the rotation by -theta; engineering strains rotate with T^-T.
    const Mat3 T_inverse = rotation(c, -s);
    p.Te = T_inverse.transpose();
    p.carries = !ply.core;
    if (!p.carries) continue;  // the core: no stiffness, no expansion
    const Material& m = ply_material(laminate, ply, k);
    const std::size_t index = static_cast<std::size_t>(ply.material);
    const double moisture = index < load.moisture.size() ? load.moisture[index] : 0.0;
    p.Q = reduced_stiffness(m);
    p.Qbar = T_inverse * p.Q * T_inverse.transpose();
    p.thermal_12 = Vec3(m.alpha1 * delta_t, m.alpha2 * delta_t, 0);
    // Swelling coefficients are per unit moisture fraction; the case gives percent.
    p.moisture_12 = Vec3(m.beta1 * moisture / 100.0, m.beta2 * moisture / 100.0, 0);
    p.expansional_xy = p.T.transpose() * (p.thermal_12 + p.moisture_12);
    p.thermal_stress_xy = p.Qbar * (p.T.transpose() * p.thermal_12);
    p.moisture_stress_xy = p.Qbar * (p.T.transpose() * p.moisture_12);
  }
  return plies;
}

void discount(PlySection& p) {
  p.carries = false;
  p.Q.setZero();
  p.Qbar.setZero();
  p.thermal_12.setZero();
  p.moisture_12.setZero();
  p.expansional_xy.setZero();
  p.thermal_stress_xy.setZero();
  p.moisture_stress_xy.setZero();
}

void degrade(PlySection& p, const Material& m, double retention) {
  Material weakened = m;
  weakened.E2 *= retention;
  weakened.G12 *= retention;
  weakened.nu12 *= retention;
  const Mat3 T_inverse = p.Te.transpose();
  p.Q = reduced_stiffness(weakened);
  p.Qbar = T_inverse * p.Q * T_inverse.transpose();
  // The free strains are the fibres' and the matrix's as before; only what
  // restraining them costs changes.
  p.thermal_stress_xy = p.Qbar * (p.T.transpose() * p.thermal_12);
  p.moisture_stress_xy = p.Qbar * (p.T.transpose() * p.moisture_12);
}

Stiffness stiffness(const std::vector<PlySection>& plies) {
  // A ply that carries nothing adds only +0 to sums that never hold -0, so
  // leaving it out changes no bit; last-ply failure rebuilds on fewer plies.
  Stiffness s;
  for (const PlySection& p : plies) {
    if (!p.carries) continue;
    const double zt = p.z_top, zb = p.z_bottom;
    s.A += p.Qbar * (zt - zb);
    s.B += p.Qbar * ((zt * zt - zb * zb) / 2.0);
    s.D += p.Qbar * ((zt * zt * zt - zb * zb * zb) / 3.0);
  }
  return s;
}

Compliance compliance(const Stiffness& s, double thickness) {
  if (!(thickness > 0)) {
    std::ostringstream message;
    message << "the laminate has no thickness (" << thickness << "): [[A, B], [B, D]] is singular";
    throw SingularLaminate(message.str());
  }
  // With z measured in units of h/2 all four blocks have the scale of [A], so
  // the pivot test below means the same in any unit of length and any
  // thickness: [[A, rB], [rB, r^2 D]] with r = 2/h, whose inverse is
  // [[A', B'/r], [C'/r, D'/r^2]] of the unscaled one.
  const double r = 2.0 / thickness;
  Eigen::Matrix<double, 6, 6> abd;
  abd << s.A, r * s.B, r * s.B, r * r * s.D;
  const double largest = abd.cwiseAbs().maxCoeff();
  const Eigen::LDLT<Eigen::Matrix<double, 6, 6>> pivoted(abd);
  const double smallest_pivot = pivoted.vectorD().cwiseAbs().minCoeff();
  if (!(largest > 0) || !(smallest_pivot >= 1e-12 * largest)) {
    std::ostringstream message;
    message << "[[A, B], [B, D]] is singular: a pivot of " << smallest_pivot
            << " against a largest entry of " << largest
            << " (no ply carries load in some direction)";
    throw SingularLaminate(message.str());
  }
  // The inverse by blocks, with [A] and D* = D - B A^-1 B both invertible
  // once every pivot has passed:
  //   D' = D*^-1, C' = -D' B A^-1, B' = C'^T, A' = A^-1 - A^-1 B C'.
  const Mat3 A_inverse = s.A.inverse();
  const Mat3 A_inverse_B = A_inverse * s.B;
  const Mat3 D_star = s.D - s.B * A_inverse_B;
  Compliance c;
  c.Dp = D_star.inverse();
  c.Cp = -c.Dp * A_inverse_B.transpose();
  c.Bp = -A_inverse_B * c.Dp;
  c.Ap = A_inverse - A_inverse_B * c.Cp;
  return c;
}

Constants engineering_constants(const Stiffness& s, const Compliance& c, double h) {
  Constants k;
  const Mat3& a = c.Ap;
  const Mat3& d = c.Dp;
  k.Ex = 1.0 / (a(0, 0) * h);
  k.Ey = 1.0 / (a(1, 1) * h);
  k.Gxy = 1.0 / (a(2, 2) * h);
  // Each Poisson ratio divides by the compliance of its own loading direction.
  k.nuxy = -a(0, 1) / a(0, 0);
  k.nuyx = -a(1, 0) / a(1, 1);
  const double h3 = h * h * h;
  k.Efx = 12.0 / (d(0, 0) * h3);
  k.Efy = 12.0 / (d(1, 1) * h3);
  k.Gfxy = 12.0 / (d(2, 2) * h3);
  k.nufxy = -d(0, 1) / d(0, 0);
  k.nufyx = -d(1, 0) / d(1, 1);
  // [B] measured against the geometric mean of [A] and [D], so the test has
  // the same meaning in any unit of length.
  const double b = s.B.cwiseAbs().maxCoeff();
  k.apparent = b > 1e-9 * std::sqrt(s.A.cwiseAbs().maxCoeff() * s.D.cwiseAbs().maxCoeff());
  return k;
}

Resultants environmental_resultants(const std::vector<PlySection>& plies) {
  // N = sum Qbar eps_free (z_k - z_k+1), M = 1/2 sum Qbar eps_free (z_k^2 - z_k+1^2).
  Resultants r;
  for (const PlySection& p : plies) {
    if (!p.carries) continue;
    const double zt = p.z_top, zb = p.z_bottom;
    r.N_thermal += p.thermal_stress_xy * (zt - zb);
    r.M_thermal += p.thermal_stress_xy * ((zt * zt - zb * zb) / 2.0);
    r.N_moisture += p.moisture_stress_xy * (zt - zb);
    r.M_moisture += p.moisture_stress_xy * ((zt * zt - zb * zb) / 2.0);
  }
  return r;
}

Midplane midplane(const Compliance& c, const Vec3& N, const Vec3& M) {
  return {c.Ap * N + c.Bp * M, c.Cp * N + c.Dp * M};
}

Midplane without_roundoff(const Midplane& m, double thickness) {
  const double half = thickness / 2.0;
  const double largest =
      std::max(m.strain.cwiseAbs().maxCoeff(), (m.curvature * half).cwiseAbs().maxCoeff());
  Midplane cleaned = m;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(m.strain(i)) < 1e-9 * largest) cleaned.strain(i) = 0;
    if (std::fabs(m.curvature(i) * half) < 1e-9 * largest) cleaned.curvature(i) = 0;
  }
  return cleaned;
}

void fill_face_state(FaceState& f, const PlySection& p, double z, const Midplane& mechanical,
                     const Midplane& environmental) {
  f.z = z;
  Split& e = f.strain_xy;
  e.mechanical = mechanical.at(z);
  e.environmental = environmental.at(z);
  e.expansional = p.expansional_xy;
  e.residual = e.environmental - e.expansional;  // what restraint leaves of the free expansion
  e.total = e.mechanical + e.residual;

  Split& e12 = f.strain_12;
  e12.mechanical = p.Te * e.mechanical;
  e12.environmental = p.Te * e.environmental;
  e12.expansional = p.thermal_12 + p.moisture_12;
  e12.residual = e12.environmental - e12.expansional;
  e12.total = e12.mechanical + e12.residual;

  auto stresses = [](Split& stress, const Mat3& stiffness, const Split& strain) {
    stress.total.noalias() = stiffness * strain.total;
    stress.mechanical.noalias() = stiffness * strain.mechanical;
    stress.residual.noalias() = stiffness * strain.residual;
    stress.environmental.noalias() = stiffness * strain.environmental;
    stress.expansional.noalias() = stiffness * strain.expansional;
  };
  stresses(f.stress_xy, p.Qbar, e);
  stresses(f.stress_12, p.Q, e12);
  f.measured_xy = e.mechanical + e.environmental;
  f.measured_12 = e12.mechanical + e12.environmental;
}

}  // namespace torvisk::mech
