// Test helpers for the analysis: laminates built straight into the shared
// state, and an independent double-precision model of the laminate written
// from the textbook transformation rather than from the invariants.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "analysis/analysis.h"

namespace torvisk::testing {

struct Material {
  float e1, e2, g12, nu12;
  float alf1 = 0, alf2 = 0, bet1 = 0, bet2 = 0;
};

// A carbon/epoxy ply in SI units and an isotropic aluminium-like one.
inline const Material kCarbon{181.0e9f, 10.3e9f, 7.17e9f, 0.28f, 0.02e-6f, 22.5e-6f, 0.0f, 0.6f};
inline const Material kGlass{38.6e9f, 8.27e9f, 4.14e9f, 0.26f, 8.6e-6f, 22.1e-6f, 0.0f, 0.6f};

struct Ply {
  float theta;
  float thick;
  int mat = 1;
};

/// A fresh state, its answers those of a nonsymmetric laminate without a core.
inline std::unique_ptr<AnalysisState> fresh_state() {
  auto s = std::make_unique<AnalysisState>();
  s->ANSSYM = 'N';
  s->ANSCORE = 'N';
  s->ANSSTRN = 'N';
  return s;
}

inline void set_material(AnalysisState& s, int m, const Material& p) {
  s.MATPROP(m, E1) = p.e1;
  s.MATPROP(m, E2) = p.e2;
  s.MATPROP(m, G12) = p.g12;
  s.MATPROP(m, NU12) = p.nu12;
  s.MATPROP(m, ALF1) = p.alf1;
  s.MATPROP(m, ALF2) = p.alf2;
  s.MATPROP(m, BET1) = p.bet1;
  s.MATPROP(m, BET2) = p.bet2;
}

/// Plies top to bottom; NMAT becomes the largest material number used.
inline void set_plies(AnalysisState& s, const std::vector<Ply>& plies) {
  s.NPLY = int(plies.size());
  s.NMAT = 0;
  for (int k = 1; k <= s.NPLY; ++k) {
    s.THETA(k) = plies[k - 1].theta;
    s.THICK(k) = plies[k - 1].thick;
    s.MATNO(k) = plies[k - 1].mat;
    if (s.MATNO(k) > s.NMAT) s.NMAT = s.MATNO(k);
  }
}

/// A random laminate of 1 to max_plies carbon and glass plies at any
/// orientation, for the independent checks.
inline std::unique_ptr<AnalysisState> random_laminate(std::mt19937& random, int max_plies) {
  std::uniform_real_distribution<float> angle(-90.0f, 90.0f), thickness(0.05f, 0.3f);
  std::uniform_int_distribution<int> ply_count(1, max_plies), material(1, 2);
  auto s = fresh_state();
  set_material(*s, 1, kCarbon);
  set_material(*s, 2, kGlass);
  std::vector<Ply> plies(ply_count(random));
  for (Ply& p : plies) p = Ply{angle(random), thickness(random), material(random)};
  set_plies(*s, plies);
  s->NMAT = 2;
  return s;
}


// ---- Independent double-precision model --------------------------------

using M3 = std::array<std::array<double, 3>, 3>;  // m[i][j], zero-based

inline M3 product(const M3& a, const M3& b) {
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

inline M3 transpose(const M3& a) {
  M3 t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

/// Reduced stiffness from the compliance of the orthotropic ply.
inline M3 reduced_stiffness(double e1, double e2, double g12, double nu12) {
  const double nu21 = nu12 * e2 / e1;
  const double den = 1.0 - nu12 * nu21;
  return M3{{{e1 / den, nu21 * e1 / den, 0.0}, {nu12 * e2 / den, e2 / den, 0.0}, {0.0, 0.0, g12}}};
}

/// Stress transformation x-y to 1-2 at angle theta (degrees).
inline M3 stress_rotation(double theta_degrees) {
  const double t = theta_degrees * std::acos(-1.0) / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  return M3{{{c * c, s * s, 2 * c * s}, {s * s, c * c, -2 * c * s}, {-c * s, c * s, c * c - s * s}}};
}

/// Inverse of a 3-by-3 by its adjugate.
inline M3 inverse(const M3& a) {
  M3 adj{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      adj[i][j] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
    }
  const double det = a[0][0] * adj[0][0] + a[0][1] * adj[1][0] + a[0][2] * adj[2][0];
  for (auto& row : adj)
    for (double& x : row) x /= det;
  return adj;
}

/// Transformed reduced stiffness Qbar = T^-1 Q T^-T.
inline M3 transformed_stiffness(const M3& q, double theta_degrees) {
  const M3 t_inv = inverse(stress_rotation(theta_degrees));
  return product(product(t_inv, q), transpose(t_inv));
}

struct Abd {
  M3 a{}, b{}, d{};
};

/// [A], [B], [D] integrated in double from the state's plies and materials.
inline Abd reference_abd(const AnalysisState& s) {
  double total = 0;
  for (int k = 1; k <= s.NPLY; ++k) total += s.THICK(k);
  Abd abd;
  double top = total / 2;
  for (int k = 1; k <= s.NPLY; ++k) {
    const double bottom = top - s.THICK(k);
    const bool core = has_core(s) && k == s.ICORE;
    if (!core) {
      const int m = s.MATNO(k);
      const M3 q = reduced_stiffness(s.MATPROP(m, E1), s.MATPROP(m, E2), s.MATPROP(m, G12),
                                     s.MATPROP(m, NU12));
      const M3 qbar = transformed_stiffness(q, s.THETA(k));
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          abd.a[i][j] += qbar[i][j] * (top - bottom);
          abd.b[i][j] += qbar[i][j] * (top * top - bottom * bottom) / 2;
          abd.d[i][j] += qbar[i][j] * (top * top * top - bottom * bottom * bottom) / 3;
        }
    }
    top = bottom;
  }
  return abd;
}

inline M3 to_double(const Matrix3& x) {
  M3 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = x(i + 1, j + 1);
  return m;
}

inline double largest(const M3& m) {
  double big = 0;
  for (const auto& row : m)
    for (double x : row) big = std::fmax(big, std::fabs(x));
  return big;
}

}  // namespace torvisk::testing
