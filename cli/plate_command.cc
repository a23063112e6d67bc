// plate: the simply supported plate of a case's [plate]: buckling under each
// load case's N, the natural frequencies and, with a pressure, the bending
// point, as text or JSON, and optionally the contour maps as SVG.
#include <cmath>

#include "cases/case_reader.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "cli/output.h"
#include "mechanics/mechanics.h"
#include "mechanics/plate.h"
#include "results/results.h"

namespace torvisk::cli {

std::string plate_overflow(const mech::PlateResponse& r, const std::vector<mech::LoadCase>& loads) {
  const char* why = " is beyond double precision (the plate's size or pressure for this stiffness)";
  for (std::size_t i = 0; i < r.buckling.size(); ++i)
    if (r.buckling[i].lambda && !std::isfinite(*r.buckling[i].lambda))
      return "the buckling factor of load case '" + (i < loads.size() ? loads[i].name : std::string()) + "'" + why;
  if (r.mass_per_area && !std::isfinite(*r.mass_per_area))
    return std::string("the plate's mass per area") + why;
  if (r.frequencies)
    for (const mech::Frequency& f : *r.frequencies)
      if (!std::isfinite(f.hz)) return std::string("the plate's natural frequencies") + why;
  if (r.bending) {
    const mech::Bending& b = *r.bending;
    if (!std::isfinite(b.w_max) || !std::isfinite(b.x) || !std::isfinite(b.y) || !b.M.allFinite())
      return std::string("the plate's deflection under the pressure") + why;
    for (const mech::PlyResponse& ply : b.response.plies)
      for (const mech::FaceState& f : ply.faces)
        if (!f.stress_xy.total.allFinite() || !f.strain_xy.total.allFinite())
          return std::string("the plies' stresses under the pressure") + why;
  }
  return "";
}

int plate(const PlateOptions& o) {
  cases::Case c;
  mech::PlateResponse response;
  try {
    c = cases::read_case_file(o.case_file);
    if (!c.plate) {
      complain(o.case_file + ": the case describes no plate: give [plate] with a and b (its lengths along x and y)");
      return kBadInput;
    }
    response = mech::analyse_plate(c.laminate, c.loads, *c.plate, c.units);
    if (const std::string where = plate_overflow(response, c.loads); !where.empty())
      throw cases::CaseError(o.case_file, 0, where);
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return kBadInput;
  } catch (const mech::SingularLaminate& e) {
    complain(o.case_file + ": " + e.what());
    return kBadInput;
  }

  results::Document doc;
  doc.title = c.title;
  doc.units = c.units;
  doc.laminate = &c.laminate;
  doc.layup = c.layup;
  for (const mech::LoadCase& load : c.loads) doc.loads.push_back(&load);
  doc.plate = &*c.plate;
  doc.plate_response = &response;
  results::WriteOptions w;
  w.faces = o.faces;
  w.axes = o.axes;

  // Opened only now, and put in place only once every byte is written, as
  // analyse does: a wrong case leaves an earlier output as it was.
  Output output(o.output, "the results");
  Output svg(o.plot, "the plot");
  if (!output.open()) return kFailed;
  if (!o.plot.empty() && !svg.open()) return kFailed;
  if (o.format == "json") {
    results::write_plate_json(output.stream(), doc, w);
  } else {
    results::write_plate_text(output.stream(), doc, w);
  }
  if (!finish_with_plot(output, svg, !o.plot.empty(),
                        [&](std::ostream& plot) { results::write_plate_svg(plot, doc); }))
    return kFailed;
  return kOk;
}

}  // namespace torvisk::cli
