// A ply from fibre and matrix, against a published worked example: Kaw,
// Mechanics of Composite Materials, 2nd ed. (CRC, 2006), the glass/epoxy
// examples of chapter 3 (glass Ef = 85 GPa, nuf = 0.2, alphaf = 5e-6/degC;
// epoxy Em = 3.4 GPa, num = 0.3, alpham = 63e-6/degC; Vf = 0.7). Kaw gives
// E1 = 60.52 GPa, nu12 = 0.23, E2 = 20.20 GPa (Halpin-Tsai, xi = 2),
// G12 = 6.169 GPa (Halpin-Tsai, xi = 1, from Gf = 35.42 GPa and Gm = 1.308
// GPa rounded; unrounded, 6.168 GPa), alpha1 = 5.978e-6/degC and
// alpha2 = 27.40e-6/degC (Schapery).
#include "mechanics/micromechanics.h"

#include <gtest/gtest.h>

namespace torvisk::mech {
namespace {

Material kaw_glass_epoxy() {
  const double Ef = 85e9, nuf = 0.2;
  const Fibre glass{Ef, Ef, Ef / (2 * (1 + nuf)), nuf, 5e-6, 5e-6};  // isotropic
  const Matrix epoxy{3.4e9, 0.3, 63e-6};
  return ply_from_constituents(glass, epoxy, 0.7);
}

TEST(Micromechanics, KawGlassEpoxy) {
  const Material ply = kaw_glass_epoxy();
  EXPECT_NEAR(ply.E1, 60.52e9, 0.005e9);
  EXPECT_NEAR(ply.nu12, 0.23, 1e-12);
  EXPECT_NEAR(ply.E2, 20.20e9, 0.005e9);
  EXPECT_NEAR(ply.G12, 6.169e9, 0.0015e9);
  EXPECT_NEAR(ply.alpha1, 5.978e-6, 0.0005e-6);
  EXPECT_NEAR(ply.alpha2, 27.40e-6, 0.005e-6);
}

// The bounds a modulus estimate must respect: at Vf -> 0 the matrix, at
// Vf -> 1 the fibre; xi = 0 is the series (Reuss) bound, xi -> infinity
// the parallel (Voigt) one.
TEST(Micromechanics, HalpinTsaiLimits) {
  EXPECT_NEAR(halpin_tsai(230e9, 4e9, 1e-12, 2), 4e9, 1);
  EXPECT_NEAR(halpin_tsai(230e9, 4e9, 1 - 1e-12, 2), 230e9, 1e3);
  const double Vf = 0.6, Mf = 230e9, Mm = 4e9;
  EXPECT_NEAR(halpin_tsai(Mf, Mm, Vf, 0), 1 / (Vf / Mf + (1 - Vf) / Mm), 1);
  EXPECT_NEAR(halpin_tsai(Mf, Mm, Vf, 1e12), Vf * Mf + (1 - Vf) * Mm, 1e3);
}

// A carbon fibre's own anisotropy: E2 and G12 come from the fibre's
// transverse and shear moduli, not its axial one. By hand, AS4-like fibre
// (225, 15, 15 GPa, 0.2) in a 4.2 GPa, 0.34 epoxy at Vf 0.6:
// E2: eta = (15/4.2 - 1)/(15/4.2 + 2) = 0.461538, E2 = 4.2 (1 + 2 eta 0.6)/(1 - eta 0.6) = 9.0255 GPa;
// G12: Gm = 4.2/2.68 = 1.567164, eta = (15/Gm - 1)/(15/Gm + 1) = 0.810811,
//      G12 = Gm (1 + eta 0.6)/(1 - eta 0.6) = 4.5365 GPa.
TEST(Micromechanics, TransverselyIsotropicFibre) {
  const Material ply = ply_from_constituents({225e9, 15e9, 15e9, 0.2, -0.5e-6, 15e-6}, {4.2e9, 0.34, 45e-6}, 0.6);
  EXPECT_NEAR(ply.E1, 136.68e9, 1e3);
  EXPECT_NEAR(ply.E2, 9.0255e9, 0.0001e9);
  EXPECT_NEAR(ply.G12, 4.5365e9, 0.0001e9);
  EXPECT_NEAR(ply.nu12, 0.256, 1e-12);
}

}  // namespace
}  // namespace torvisk::mech
