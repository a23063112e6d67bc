// The material library by name: the five materials of the library files
// MATLDATA.MKS and MATLDATA.ENG, in both unit systems, with the strengths the
// same source gives (Tsai & Hahn 1980, Table 7.1). The values are compiled in
// so that a case file needs no data file; library_test reads both library
// files and shows every value agrees with them.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mechanics/mechanics.h"

namespace torvisk::cases {

struct LibraryEntry {
  const char* name;         // how a case names it: "T300/5208"
  const char* description;  // the library file's description, without its leading blank
  double E1, E2, G12, nu12;
  double alpha1, alpha2;    // per degree of the unit system
  double beta1, beta2;      // strain per unit moisture weight fraction
  double ply_thickness;
  double Xt, Xc, Yt, Yc, S; // strengths, positive magnitudes
};

/// The library in one unit system, in the order of its library file.
std::span<const LibraryEntry> library(mech::UnitSystem units);

/// The entry of that name, or nullptr.
const LibraryEntry* find_in_library(std::string_view name, mech::UnitSystem units);

/// The library names, comma-separated, for messages.
std::string library_names();

/// Strengths with the defaults filled in: ultimate strains are strength over
/// modulus, ST is Yc / 2, F12_star is -0.5.
mech::Strengths strengths_with_defaults(const mech::Material& elastic, double Xt, double Xc,
                                        double Yt, double Yc, double S);

/// The entry as a ply material named `name`, strengths included.
mech::Material library_material(const LibraryEntry& entry, std::string name);

}  // namespace torvisk::cases
