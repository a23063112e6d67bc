#include "cases/library.h"

namespace torvisk::cases {

namespace {

// SI: Pa, 1/degC, m. Strengths in MPa as the source gives them.
constexpr double MPa = 1e6;
const LibraryEntry kSI[] = {
    {"T300/5208", "T300/5208 carbon/epoxy (Tsai & Hahn 1980)", 181e9, 10.3e9, 7.17e9, 0.28,
     0.02e-6, 22.5e-6, 0.0, 0.6, 0.125e-3, 1500 * MPa, 1500 * MPa, 40 * MPa, 246 * MPa, 68 * MPa},
    {"AS/3501", "AS/3501 carbon/epoxy (Tsai & Hahn 1980)", 138e9, 8.96e9, 7.1e9, 0.30, -0.3e-6,
     28.1e-6, 0.0, 0.44, 0.125e-3, 1447 * MPa, 1447 * MPa, 51.7 * MPa, 206 * MPa, 93 * MPa},
    {"Scotchply 1002", "Scotchply 1002 E-glass/epoxy (Tsai & Hahn 1980)", 38.6e9, 8.27e9, 4.14e9,
     0.26, 8.6e-6, 22.1e-6, 0.0, 0.6, 0.125e-3, 1062 * MPa, 610 * MPa, 31 * MPa, 118 * MPa,
     72 * MPa},
    {"Kevlar 49/epoxy", "Kevlar 49/epoxy aramid (Tsai & Hahn 1980)", 76e9, 5.5e9, 2.3e9, 0.34,
     -4.0e-6, 79e-6, 0.0, 0.6, 0.125e-3, 1400 * MPa, 235 * MPa, 12 * MPa, 53 * MPa, 34 * MPa},
    {"B(4)/5505", "B(4)/5505 boron/epoxy (Tsai & Hahn 1980)", 204e9, 18.5e9, 5.59e9, 0.23,
     6.1e-6, 30.3e-6, 0.0, 0.6, 0.125e-3, 1260 * MPa, 2500 * MPa, 61 * MPa, 202 * MPa, 67 * MPa},
};

// Inch-pound: psi, 1/degF, in; the source's own inch-pound columns (ksi).
constexpr double ksi = 1e3;
const LibraryEntry kUS[] = {
    {"T300/5208", "T300/5208 carbon/epoxy (Tsai & Hahn 1980)", 26.25e6, 1.49e6, 1.04e6, 0.28,
     0.011e-6, 12.5e-6, 0.0, 0.6, 0.005, 217.5 * ksi, 217.5 * ksi, 5.80 * ksi, 35.7 * ksi,
     9.86 * ksi},
    {"AS/3501", "AS/3501 carbon/epoxy (Tsai & Hahn 1980)", 20.01e6, 1.30e6, 1.03e6, 0.30,
     -0.167e-6, 15.6e-6, 0.0, 0.44, 0.005, 209.9 * ksi, 209.9 * ksi, 7.50 * ksi, 29.9 * ksi,
     13.5 * ksi},
    {"Scotchply 1002", "Scotchply 1002 E-glass/epoxy (Tsai & Hahn 1980)", 5.6e6, 1.2e6, 0.60e6,
     0.26, 4.78e-6, 12.3e-6, 0.0, 0.6, 0.005, 154 * ksi, 88.5 * ksi, 4.50 * ksi, 17.1 * ksi,
     10.4 * ksi},
    {"Kevlar 49/epoxy", "Kevlar 49/epoxy aramid (Tsai & Hahn 1980)", 11.02e6, 0.80e6, 0.334e6,
     0.34, -2.22e-6, 43.9e-6, 0.0, 0.6, 0.005, 203 * ksi, 34.1 * ksi, 1.74 * ksi, 7.69 * ksi,
     4.93 * ksi},
    {"B(4)/5505", "B(4)/5505 boron/epoxy (Tsai & Hahn 1980)", 29.59e6, 2.68e6, 0.81e6, 0.23,
     3.39e-6, 16.8e-6, 0.0, 0.6, 0.005, 182.7 * ksi, 362.5 * ksi, 8.85 * ksi, 29.3 * ksi,
     9.72 * ksi},
};

}  // namespace

std::span<const LibraryEntry> library(mech::UnitSystem units) {
  if (units == mech::UnitSystem::US) return kUS;
  return kSI;
}

const LibraryEntry* find_in_library(std::string_view name, mech::UnitSystem units) {
  for (const LibraryEntry& entry : library(units))
    if (name == entry.name) return &entry;
  return nullptr;
}

std::string library_names() {
  std::string names;
  for (const LibraryEntry& entry : kSI) {
    if (!names.empty()) names += ", ";
    names += entry.name;
  }
  return names;
}

mech::Strengths strengths_with_defaults(const mech::Material& elastic, double Xt, double Xc,
                                        double Yt, double Yc, double S) {
  mech::Strengths s;
  s.Xt = Xt, s.Xc = Xc, s.Yt = Yt, s.Yc = Yc, s.S = S;
  s.ST = Yc / 2;
  s.e1t = Xt / elastic.E1;
  s.e1c = Xc / elastic.E1;
  s.e2t = Yt / elastic.E2;
  s.e2c = Yc / elastic.E2;
  s.g12u = S / elastic.G12;
  s.F12_star = -0.5;
  return s;
}

mech::Material library_material(const LibraryEntry& entry, std::string name) {
  mech::Material m;
  m.name = std::move(name);
  m.E1 = entry.E1, m.E2 = entry.E2, m.G12 = entry.G12, m.nu12 = entry.nu12;
  m.alpha1 = entry.alpha1, m.alpha2 = entry.alpha2;
  m.beta1 = entry.beta1, m.beta2 = entry.beta2;
  m.strengths = strengths_with_defaults(m, entry.Xt, entry.Xc, entry.Yt, entry.Yc, entry.S);
  return m;
}

}  // namespace torvisk::cases
