// A unidirectional ply from its fibre and matrix: the rule of mixtures along
// the fibres, Halpin-Tsai across them and in shear, Schapery's expansion
// coefficients. What a designer uses before a ply has been tested.
#pragma once

#include "mechanics/mechanics.h"

namespace torvisk::mech {

/// A transversely isotropic fibre: axis 1 along it.
struct Fibre {
  double E1 = 0, E2 = 0, G12 = 0, nu12 = 0;
  double alpha1 = 0, alpha2 = 0;
};

/// An isotropic matrix.
struct Matrix {
  double E = 0, nu = 0, alpha = 0;
};

/// Halpin-Tsai's estimate of a ply modulus from the fibre's `Mf` and the
/// matrix's `Mm` at fibre volume fraction `Vf`, with reinforcing factor `xi`.
double halpin_tsai(double Mf, double Mm, double Vf, double xi);

/// The ply's E1, E2, G12, nu12, alpha1 and alpha2 at fibre volume fraction
/// `Vf` (0 < Vf < 1); beta, strengths and the rest are left at their
/// defaults. E2 takes xi = 2 and G12 xi = 1, with Gm = Em / (2 (1 + num)).
Material ply_from_constituents(const Fibre& fibre, const Matrix& matrix, double Vf);

}  // namespace torvisk::mech
