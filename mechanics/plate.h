// The rectangular plate a laminate makes, simply supported on its four edges:
// buckling under in-plane loads, free vibration and bending under a uniform
// pressure, all by the Ritz sine series
//   w = sum over m, n = 1 ... terms of A_mn sin(m pi x / a) sin(n pi y / b).
// Conventions are the laminate's: N positive in tension, z toward ply 1,
// curvature kappa = -(w,xx, w,yy, 2 w,xy), a positive pressure pushes the
// plate toward -z. An unsymmetric laminate (B not negligible by the apparent
// test) bends with the reduced stiffness D* = D - B A^-1 B, no in-plane force.
//
// This room uses Eigen only: no I/O, no session state.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "mechanics/mechanics.h"

namespace torvisk::mech {

/// The most terms per direction a plate's series may take: the buckling
/// problem has terms² unknowns (two uncoupled halves of terms²/2), and at 40
/// each load case's eigenvalue problem takes about a second.
inline constexpr int kMaxPlateTerms = 40;

/// The plate: lengths along x and y, simply supported (SSSS), the series'
/// terms per direction and an optional uniform pressure on the top face.
struct Plate {
  double a = 0, b = 0;
  int terms = 12;
  std::optional<double> pressure;
};

/// The critical factor on a load case's N and the mode's (m, n): the closed
/// form's pair where the terms do not couple, else the term with the largest
/// |A_mn|. No lambda when no positive factor buckles the plate.
struct Buckling {
  std::optional<double> lambda;
  int m = 0, n = 0;
  bool closed_form = false;
  /// The mode's amplitudes A_mn, index (m - 1) * terms + (n - 1), scaled so
  /// that the largest is +1; empty without a lambda.
  Eigen::VectorXd mode;
};

/// One natural frequency in Hz and the (m, n) of its mode.
struct Frequency {
  int m = 0, n = 0;
  double hz = 0;
};

/// The deflection under the pressure at its largest, and the laminate there.
struct Bending {
  double pressure = 0;
  double w_max = 0;        // signed: w along +z
  double x = 0, y = 0;     // its place
  Vec3 curvature = Vec3::Zero();
  Vec3 M = Vec3::Zero();   // D* kappa
  Response response;       // the plies at (x, y) under the pressure alone
  Eigen::VectorXd amplitudes;  // the deflection's A_mn, as plate_deflection() gives them
};

struct PlateResponse {
  bool reduced_stiffness = false;
  Mat3 D = Mat3::Zero();    // the bending stiffness the plate uses: D, or D*
  bool coupled = false;     // D16 or D26 counts (not below 1e-12 of the largest |Dij|)
  std::optional<double> mass_per_area;  // sum of rho_k t_k, the core's too; none without every density
  std::vector<int> materials_without_density;  // indexes of used materials that lack one
  bool core_without_density = false;
  std::vector<Buckling> buckling;       // one per load case
  std::optional<std::vector<Frequency>> frequencies;  // the first ten, ascending
  std::optional<Bending> bending;       // with a pressure
};

/// Buckling, vibration and (with a pressure) bending of the plate. `units`
/// decides only the mass: US densities are weights (lb/in³), taken over
/// g = 386.0885826771654 in/s². Throws SingularLaminate when the laminate (or
/// its bending stiffness) cannot be inverted.
PlateResponse analyse_plate(const Laminate& laminate, const std::vector<LoadCase>& loads,
                            const Plate& plate, UnitSystem units);

/// The bending stiffness a plate of this laminate uses: D, or D* when B is
/// not negligible (then `reduced` is set).
Mat3 plate_stiffness(const Laminate& laminate, bool* reduced = nullptr);

/// The buckling factor of the plate under one N: what a search calls per
/// candidate laminate. The closed form when D16 = D26 = 0 and Nxy = 0, else
/// the series.
Buckling plate_buckling(const Laminate& laminate, const Vec3& N, const Plate& plate);

/// The same from the bending stiffness the plate uses.
Buckling plate_buckling(const Mat3& D, const Vec3& N, const Plate& plate);

/// The series' eigenvalue problem, always, even where the closed form holds
/// (the check of the one against the other).
Buckling plate_buckling_series(const Mat3& D, const Vec3& N, const Plate& plate);

/// The first `count` natural frequencies (Hz) of the plate of stiffness D and
/// mass per area `mass` (consistent units: kg/m², t/mm², or lb·s²/in³ · in).
std::vector<Frequency> plate_frequencies(const Mat3& D, double mass, const Plate& plate,
                                         int count = 10);

/// The series' amplitudes A_mn (index (m - 1) * terms + (n - 1)) of the
/// deflection under a uniform pressure q (positive toward -z).
Eigen::VectorXd plate_deflection(const Mat3& D, double q, const Plate& plate);

/// The place (x, y) of the largest |w| of the series' amplitudes, to far
/// better than 1e-3 of a and b: the best point of a grid, refined by Newton
/// on grad w = 0 (of two places of one |w|, either).
std::pair<double, double> plate_largest(const Eigen::VectorXd& amplitudes, const Plate& plate);

/// w at (x, y) of the series' amplitudes.
double plate_w(const Eigen::VectorXd& amplitudes, const Plate& plate, double x, double y);

}  // namespace torvisk::mech
