// carpet: a library material's [0/±45/90] families in steps of 10 %, their
// in-plane constants or first-ply failure stress, as CSV and as the plot.
#include <fstream>
#include <iostream>

#include "cases/library.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "design/carpet.h"
#include "results/design.h"

namespace torvisk::cli {

namespace {

design::CarpetProperty property_named(const std::string& name) {
  for (design::CarpetProperty p : {design::CarpetProperty::Ex, design::CarpetProperty::Ey,
                                   design::CarpetProperty::Gxy, design::CarpetProperty::nuxy,
                                   design::CarpetProperty::FPF})
    if (name == design::name(p)) return p;
  return design::CarpetProperty::Ex;  // the parser admits only these names
}

// N-mm stresses are MPa: the SI entry's moduli and strengths over a million.
mech::Material in_megapascals(mech::Material m) {
  for (double* v : {&m.E1, &m.E2, &m.G12}) *v /= 1e6;
  if (m.strengths)
    for (double* v : {&m.strengths->Xt, &m.strengths->Xc, &m.strengths->Yt, &m.strengths->Yc,
                      &m.strengths->S, &m.strengths->ST})
      *v /= 1e6;
  return m;
}

}  // namespace

int carpet(const CarpetOptions& o) {
  const bool fpf = o.property == "FPF";
  if (!fpf && !o.criterion.empty()) {
    complain("torvisk carpet: --criterion chooses the criterion of --property FPF");
    return kUsage;
  }
  if (!fpf && o.compression) {
    complain("torvisk carpet: --compression loads the families of --property FPF");
    return kUsage;
  }
  const mech::UnitSystem units = o.units == "US" ? mech::UnitSystem::US : mech::UnitSystem::SI;
  const cases::LibraryEntry* entry = cases::find_in_library(o.material, units);
  if (!entry) {
    complain("torvisk carpet: no library material '" + o.material + "'; the library has " +
             cases::library_names());
    return kUsage;
  }
  mech::Material material = cases::library_material(*entry, o.material);
  if (o.units == "N-mm") material = in_megapascals(material);

  results::CarpetDocument doc;
  doc.material = o.material;
  doc.options.property = property_named(o.property);
  if (!o.criterion.empty()) doc.options.criterion = criterion_of(o.criterion);
  doc.options.compression = o.compression;
  doc.stress_unit = o.units == "US" ? "psi" : o.units == "N-mm" ? "MPa" : "Pa";
  doc.points = design::carpet(material, doc.options);

  // Opened before anything is written, so a plot that cannot be written leaves no results.
  std::ofstream svg;
  if (!o.plot.empty()) {
    svg.open(o.plot, std::ios::binary);
    if (!svg) {
      complain("torvisk: cannot write " + o.plot);
      return kFailed;
    }
  }
  results::write_carpet_csv(std::cout, doc);
  std::cout.flush();
  if (!std::cout) {
    complain("torvisk: cannot write the results");
    return kFailed;
  }
  if (!o.plot.empty()) {
    results::write_carpet_svg(svg, doc);
    if (!svg.flush()) {
      complain("torvisk: cannot write " + o.plot);
      return kFailed;
    }
  }
  return kOk;
}

}  // namespace torvisk::cli
