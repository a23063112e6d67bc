#include "results/format.h"

#include <cmath>
#include <cstdio>

#include "mechanics/utf8.h"
#include "results/number.h"

namespace torvisk::results {

const UnitNames& unit_names(mech::UnitSystem units) {
  static const UnitNames si{"Pa", "m", "degC", "N/m", "N*m/m", "1/m"};
  static const UnitNames us{"psi", "in", "degF", "lbf/in", "lbf*in/in", "1/in"};
  return units == mech::UnitSystem::SI ? si : us;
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

const char* criterion_title(mech::Criterion criterion) {
  switch (criterion) {
    case mech::Criterion::max_stress: return "max stress";
    case mech::Criterion::max_strain: return "max strain";
    case mech::Criterion::tsai_hill: return "Tsai-Hill";
    case mech::Criterion::tsai_wu: return "Tsai-Wu";
    case mech::Criterion::hashin: return "Hashin";
  }
  return "?";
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

bool is_symmetric(const mech::Laminate& laminate) {
  const auto& plies = laminate.plies;
  for (size_t k = 0, m = plies.size(); k < m / 2; ++k) {
    const mech::Ply& a = plies[k];
    const mech::Ply& b = plies[m - 1 - k];
    if (a.core != b.core || a.thickness != b.thickness) return false;
    if (!a.core && (a.angle != b.angle || a.material != b.material)) return false;
  }
  return true;
}

int display_width(std::string_view text) { return utf8::width(text); }

std::string pad(std::string_view text, int width, bool right) {
  const int blanks = width - display_width(text);
  if (blanks <= 0) return std::string(text);
  return right ? std::string(blanks, ' ') + std::string(text)
               : std::string(text) + std::string(blanks, ' ');
}

}  // namespace torvisk::results
