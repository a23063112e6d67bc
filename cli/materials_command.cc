// materials: the library a case names with `library = "..."`, in one unit
// system: elastic and expansion values, then strengths.
#include <cstdio>
#include <ostream>
#include <string>

#include "cases/library.h"
#include "cli/commands.h"

namespace torvisk::cli {

namespace {

std::string g4(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.4g", x);
  return buffer;
}

std::string cell(const std::string& text, std::size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

}  // namespace

int materials(const MaterialsOptions& o, std::ostream& out) {
  const bool us = o.units == "US";
  const mech::UnitSystem units = us ? mech::UnitSystem::US : mech::UnitSystem::SI;
  const char* stress = us ? "psi" : "Pa";
  out << "Material library, " << (us ? "US units: psi, 1/degF, in" : "SI units: Pa, 1/degC, m")
      << " (Tsai & Hahn 1980, Table 7.1)\n";
  out << "A case names one with library = \"NAME\"; beta is strain per unit moisture weight fraction.\n\n";
  out << cell("name", 17) << cell(std::string("E1 ") + stress, 11) << cell(std::string("E2 ") + stress, 11)
      << cell(std::string("G12 ") + stress, 11) << cell("nu12", 7) << cell("alpha1", 11) << cell("alpha2", 11)
      << cell("beta1", 7) << cell("beta2", 7) << (us ? "ply in" : "ply m") << "\n";
  for (const cases::LibraryEntry& e : cases::library(units)) {
    out << cell(e.name, 17) << cell(g4(e.E1), 11) << cell(g4(e.E2), 11) << cell(g4(e.G12), 11)
        << cell(g4(e.nu12), 7) << cell(g4(e.alpha1), 11) << cell(g4(e.alpha2), 11) << cell(g4(e.beta1), 7)
        << cell(g4(e.beta2), 7) << g4(e.ply_thickness) << "\n";
  }
  out << "\nStrengths, " << stress
      << " (ultimate strains are strength / modulus, ST = Yc / 2, F12_star = -0.5)\n\n";
  out << cell("name", 17) << cell("Xt", 11) << cell("Xc", 11) << cell("Yt", 11) << cell("Yc", 11) << "S\n";
  for (const cases::LibraryEntry& e : cases::library(units)) {
    out << cell(e.name, 17) << cell(g4(e.Xt), 11) << cell(g4(e.Xc), 11) << cell(g4(e.Yt), 11)
        << cell(g4(e.Yc), 11) << g4(e.S) << "\n";
  }
  return kOk;  // the caller's output says whether it could be written
}

}  // namespace torvisk::cli
