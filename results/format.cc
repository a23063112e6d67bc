#include "results/format.h"

#include <cmath>
#include <cstdio>

#include "mechanics/utf8.h"
#include "results/number.h"

namespace torvisk::results {

const UnitNames& unit_names(mech::UnitSystem units) {
  static const UnitNames si{"SI", "Pa", "m", "degC", "N/m", "N*m/m", "1/m", "kg/m^3"};
  static const UnitNames n_mm{"N-mm", "MPa", "mm", "degC", "N/mm", "N*mm/mm", "1/mm", "t/mm^3"};
  static const UnitNames us{"US", "psi", "in", "degF", "lbf/in", "lbf*in/in", "1/in", "lb/in^3"};
  switch (units) {
    case mech::UnitSystem::N_mm: return n_mm;
    case mech::UnitSystem::US: return us;
    case mech::UnitSystem::SI: break;
  }
  return si;
}

std::string shortest(double value) {
  char buffer[kNumberChars];
  return std::string(buffer, write_shortest(buffer, value));
}

std::string four_digits(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // A negative zero would print as "-0" and read as a sign that is not there.
  if (value == 0) value = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", value);
  return buffer;
}

std::string scientific(double value) {
  if (!std::isfinite(value)) return four_digits(value);
  if (value == 0) value = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3e", value);
  return buffer;
}

const char* mode_code(mech::Mode mode) {
  switch (mode) {
    case mech::Mode::fibre_tension: return "FT";
    case mech::Mode::fibre_compression: return "FC";
    case mech::Mode::matrix_tension: return "MT";
    case mech::Mode::matrix_compression: return "MC";
    case mech::Mode::shear: return "S";
  }
  return "?";
}

int display_width(std::string_view text) { return utf8::width(text); }

std::string pad(std::string_view text, int width, bool right) {
  const int blanks = width - display_width(text);
  if (blanks <= 0) return std::string(text);
  return right ? std::string(blanks, ' ') + std::string(text)
               : std::string(text) + std::string(blanks, ' ');
}

}  // namespace torvisk::results
