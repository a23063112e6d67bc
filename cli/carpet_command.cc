// carpet: a library material's [0/±45/90] families in steps of 10 %, their
// in-plane constants or first-ply failure stress, as CSV and as the plot.

#include "cases/material_files.h"
#include "cases/units.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "cli/output.h"
#include "design/carpet.h"
#include "results/design.h"
#include "results/format.h"

namespace torvisk::cli {

namespace {

design::CarpetProperty property_named(const std::string& name) {
  for (design::CarpetProperty p : {design::CarpetProperty::Ex, design::CarpetProperty::Ey,
                                   design::CarpetProperty::Gxy, design::CarpetProperty::nuxy,
                                   design::CarpetProperty::FPF})
    if (name == design::name(p)) return p;
  return design::CarpetProperty::Ex;  // the parser admits only these names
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
  const mech::UnitSystem units = cases::unit_system_named(o.units).value_or(mech::UnitSystem::SI);
  mech::Material material;
  try {
    cases::MaterialLibrary& library = cases::MaterialLibrary::standard();
    const std::optional<cases::LibraryMaterial> entry = library.find(o.material, units);
    if (!entry) {
      complain("torvisk carpet: " + library.not_found(o.material));
      return kUsage;
    }
    material = entry->material;
    if (entry->strengths.complete()) material.strengths = cases::resolve(entry->strengths, material);
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return kBadInput;
  }
  if (fpf && !material.strengths) {
    complain("torvisk carpet: material '" + o.material + "' has no strengths: FPF needs them");
    return kBadInput;
  }

  results::CarpetDocument doc;
  doc.material = o.material;
  doc.options.property = property_named(o.property);
  if (!o.criterion.empty()) doc.options.criterion = criterion_of(o.criterion);
  doc.options.compression = o.compression;
  doc.stress_unit = results::unit_names(units).stress;
  doc.points = design::carpet(material, doc.options);

  // Both opened before anything is written, and each put in place only when
  // whole, so a plot that cannot be written leaves no results behind.
  Output output("", "the results");
  Output svg(o.plot, "the plot");
  if (!output.open()) return kFailed;
  if (!o.plot.empty() && !svg.open()) return kFailed;
  results::write_carpet_csv(output.stream(), doc);
  if (!finish_with_plot(output, svg, !o.plot.empty(),
                        [&](std::ostream& plot) { results::write_carpet_svg(plot, doc); }))
    return kFailed;
  return kOk;
}

}  // namespace torvisk::cli
