#include "cases/units.h"

namespace torvisk::cases {

namespace {

constexpr double kPsi = 6894.757293168361;  // Pa
constexpr double kInch = 0.0254;            // m
constexpr double kPound = 0.45359237;       // kg

}  // namespace

const char* unit_system_name(mech::UnitSystem units) {
  switch (units) {
    case mech::UnitSystem::SI: return "SI";
    case mech::UnitSystem::N_mm: return "N-mm";
    case mech::UnitSystem::US: return "US";
  }
  return "?";
}

std::optional<mech::UnitSystem> unit_system_named(std::string_view name) {
  for (mech::UnitSystem u : {mech::UnitSystem::SI, mech::UnitSystem::N_mm, mech::UnitSystem::US})
    if (name == unit_system_name(u)) return u;
  return std::nullopt;
}

const UnitSizes& unit_sizes(mech::UnitSystem units) {
  // N-mm: a tonne per cubic millimetre is 1e3 kg / 1e-9 m^3. US: 1/degF is
  // 9/5 of 1/degC, since a degF is 5/9 of a degC.
  static const UnitSizes si{1, 1, 1, 1};
  static const UnitSizes n_mm{1e6, 1e-3, 1, 1e12};
  static const UnitSizes us{kPsi, kInch, 9.0 / 5.0, kPound / (kInch * kInch * kInch)};
  switch (units) {
    case mech::UnitSystem::N_mm: return n_mm;
    case mech::UnitSystem::US: return us;
    case mech::UnitSystem::SI: break;
  }
  return si;
}

// A ratio of equal sizes is 1 exactly, so a material read in its case's own
// units keeps every bit.
double stress_factor(mech::UnitSystem from, mech::UnitSystem to) {
  return from == to ? 1 : unit_sizes(from).stress / unit_sizes(to).stress;
}
double length_factor(mech::UnitSystem from, mech::UnitSystem to) {
  return from == to ? 1 : unit_sizes(from).length / unit_sizes(to).length;
}
double per_degree_factor(mech::UnitSystem from, mech::UnitSystem to) {
  return from == to ? 1 : unit_sizes(from).per_degree / unit_sizes(to).per_degree;
}
double density_factor(mech::UnitSystem from, mech::UnitSystem to) {
  return from == to ? 1 : unit_sizes(from).density / unit_sizes(to).density;
}

mech::Material convert(const mech::Material& material, mech::UnitSystem from, mech::UnitSystem to) {
  mech::Material m = material;
  if (from == to) return m;
  const double stress = stress_factor(from, to), per_degree = per_degree_factor(from, to);
  m.E1 *= stress, m.E2 *= stress, m.G12 *= stress;
  m.alpha1 *= per_degree, m.alpha2 *= per_degree;
  if (m.density) *m.density *= density_factor(from, to);
  if (m.strengths) {
    mech::Strengths& s = *m.strengths;
    s.Xt *= stress, s.Xc *= stress, s.Yt *= stress, s.Yc *= stress, s.S *= stress, s.ST *= stress;
  }
  return m;
}

}  // namespace torvisk::cases
