// plate: the simply supported plate of a case's [plate]: buckling under each
// load case's N, the natural frequencies and, with a pressure, the bending
// point, as text or JSON, and optionally the contour maps as SVG.
#include <fstream>
#include <iostream>

#include "cases/case_reader.h"
#include "cli/commands.h"
#include "mechanics/mechanics.h"
#include "mechanics/plate.h"
#include "results/results.h"

namespace torvisk::cli {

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
  w.faces = {o.faces.find("top") != std::string::npos, o.faces.find("middle") != std::string::npos,
             o.faces.find("bottom") != std::string::npos};
  w.axes = o.axes == "12" ? results::Axes::a12 : o.axes == "xy" ? results::Axes::xy : results::Axes::both;

  // Opened only once the case has been read: opening truncates.
  std::ofstream file, svg;
  if (!o.output.empty() && o.output != "-") {
    file.open(o.output, std::ios::binary);
    if (!file) {
      complain("torvisk: cannot write " + o.output);
      return kFailed;
    }
  }
  if (!o.plot.empty() && o.plot != "-") {
    svg.open(o.plot, std::ios::binary);
    if (!svg) {
      complain("torvisk: cannot write " + o.plot);
      return kFailed;
    }
  }
  std::ostream& out = file.is_open() ? file : std::cout;
  if (o.format == "json") {
    results::write_plate_json(out, doc, w);
  } else {
    results::write_plate_text(out, doc, w);
  }
  out.flush();
  if (!out) {
    complain("torvisk: cannot write " + (o.output.empty() ? std::string("the results") : o.output));
    return kFailed;
  }
  if (!o.plot.empty()) {
    std::ostream& plot = svg.is_open() ? svg : std::cout;
    results::write_plate_svg(plot, doc);
    if (!plot.flush()) {
      complain("torvisk: cannot write " + o.plot);
      return kFailed;
    }
  }
  return kOk;
}

}  // namespace torvisk::cli
