// The three unit systems a case or a material file may state, their names,
// and the exact conversion of a material between them. The mechanics
// converts nothing: a case is computed in its own units, and a library
// material stated in other units is converted once, here, when it is read.
#pragma once

#include <optional>
#include <string_view>

#include "mechanics/mechanics.h"

namespace torvisk::cases {

/// "SI", "N-mm" or "US": how a file writes the unit system.
const char* unit_system_name(mech::UnitSystem units);

/// The unit system of a name as a file writes it, or none.
std::optional<mech::UnitSystem> unit_system_named(std::string_view name);

/// The sizes of a unit system's units in SI: its stress unit in Pa, its
/// length unit in m, its "per degree" in 1/degC, its density unit in kg/m^3.
struct UnitSizes {
  double stress, length, per_degree, density;
};
const UnitSizes& unit_sizes(mech::UnitSystem units);

/// The factor that turns a stress, a length, a coefficient per degree or a
/// density stated in `from` into `to` (1 psi = 6894.757293168361 Pa,
/// 1 in = 0.0254 m, 1 lb = 0.45359237 kg, a coefficient per degF 5/9 of one
/// per degC).
double stress_factor(mech::UnitSystem from, mech::UnitSystem to);
double length_factor(mech::UnitSystem from, mech::UnitSystem to);
double per_degree_factor(mech::UnitSystem from, mech::UnitSystem to);
double density_factor(mech::UnitSystem from, mech::UnitSystem to);

/// The material restated in `to`: moduli and strengths, expansion
/// coefficients, density; ratios, strains and beta stay as they are.
mech::Material convert(const mech::Material& material, mech::UnitSystem from, mech::UnitSystem to);

}  // namespace torvisk::cases
