// Helpers the writers share: unit names, number formats, display names.
#pragma once

#include <string>
#include <string_view>

#include "mechanics/mechanics.h"

namespace torvisk::results {

/// The names of the case's units as every output writes them.
struct UnitNames {
  const char* system;     // "SI", "N-mm", "US"
  const char* stress;
  const char* length;
  const char* temperature;
  const char* load;       // force per unit length
  const char* moment;     // moment per unit length
  const char* curvature;  // per unit length
  const char* density;    // mass per unit volume, as the materials carry it
};

/// The unit names of a unit system (SI: Pa, m, degC, N/m, N*m/m, 1/m, kg/m^3; N-mm: MPa, mm, ...).
const UnitNames& unit_names(mech::UnitSystem units);

/// The shortest text that reads back as the same double ("none" is the caller's business).
std::string shortest(double value);

/// A value to four significant digits (printf's %.4g), "inf" and "nan" as such.
std::string four_digits(double value);

/// A value in e-form with four significant digits (printf's %.3e), for columns of results.
std::string scientific(double value);

/// Two letters for a failure mode in narrow tables: FT, FC, MT, MC, S.
const char* mode_code(mech::Mode mode);

/// Columns the text takes on a terminal: UTF-8 code points, not bytes.
int display_width(std::string_view text);

/// The text padded with blanks on the left (right = false: on the right) to a display width.
std::string pad(std::string_view text, int width, bool right = true);

using mech::kAllCriteria;

}  // namespace torvisk::results
