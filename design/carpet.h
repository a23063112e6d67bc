// Carpet plots' grids: the in-plane properties of [0/+-45/90] families, and
// their first-ply failure stress under uniaxial load, over the fractions of
// 0, +-45 and 90 degree plies in steps of 10 %. A family's laminate is its
// membrane stiffness per unit thickness,
//   A/h = f0 Qbar(0) + f45 (Qbar(45) + Qbar(-45))/2 + f90 Qbar(90),
// so stacking order and ply count play no part.
#pragma once

#include <optional>
#include <vector>

#include "mechanics/mechanics.h"

namespace torvisk::design {

enum class CarpetProperty { Ex, Ey, Gxy, nuxy, FPF };

struct CarpetOptions {
  CarpetProperty property = CarpetProperty::Ex;
  mech::Criterion criterion = mech::Criterion::tsai_wu;  // FPF only
  bool compression = false;                              // FPF under -Nx/h
};

/// One family: fractions in percent (summing to 100) and its value, none for an
/// FPF that no positive stress reaches.
struct CarpetPoint {
  int f0 = 0, f45 = 0, f90 = 0;
  std::optional<double> value;
};

/// The property of one family. Throws std::invalid_argument for FPF without strengths.
std::optional<double> carpet_value(const mech::Material& m, int f0, int f45, int f90,
                                   const CarpetOptions& options);

/// Every family in steps of 10 %: f0 = 0, 10, ... 100, then f45 = 0 ... 100 - f0.
std::vector<CarpetPoint> carpet(const mech::Material& m, const CarpetOptions& options);

/// "Ex", "Ey", "Gxy", "nuxy", "FPF".
const char* name(CarpetProperty p);

}  // namespace torvisk::design
