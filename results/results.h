// Writers of a laminate's responses: the readable summary, JSON, CSV and the
// through-thickness plot. They only format what mechanics computed; nothing
// here evaluates laminate theory again.
//
// This room uses nlohmann-json and mechanics only.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mechanics/margins.h"
#include "mechanics/mechanics.h"
#include "mechanics/plate.h"
#include "version.h"  // kVersion, under the "torvisk" key of every JSON result

namespace torvisk::results {

/// One case file's results: the laminate, its load cases and one response per
/// load case (same order). The pointed-to values must outlive the writing.
struct Document {
  std::string title;
  mech::UnitSystem units = mech::UnitSystem::SI;
  const mech::Laminate* laminate = nullptr;
  std::string layup;  // the layup as the case gave it ("[0/±45/90]s"); empty when plies were listed
  std::vector<const mech::LoadCase*> loads;
  std::vector<const mech::Response*> responses;
  mech::CriterionSet sign_off = mech::kEveryCriterion;  // the criteria of the critical margin
  const mech::Plate* plate = nullptr;                    // the case's [plate], if any ...
  const mech::PlateResponse* plate_response = nullptr;  // ... and what the plate does
  std::optional<std::string> id = std::nullopt;  // the case's `id`, echoed so a sweep's result can be traced back
  bool id_is_number = false;      // then `id` is the number's JSON text
};

/// Which axes the ply quantities are written in.
enum class Axes { a12, xy, both };

struct WriteOptions {
  std::array<bool, 3> faces{true, false, true};  // indexed by mech::Face: top and bottom by default
  Axes axes = Axes::both;
  bool summary = false;      // only the constants and the failure verdicts
  bool csv_header = true;    // CSV: begin with the header row (off to append further cases)
  mech::Criterion plot_criterion = mech::Criterion::tsai_wu;  // the plot's failure panel
};

/// The readable summary: inputs, constants, the ply table and the failure verdicts, at most
/// 100 columns wide (with options.summary, the constants and the verdicts only). An entry below
/// 1e-12 of the largest magnitude of its table block is round-off and prints as 0.
void write_text(std::ostream& out, const Document& doc, const WriteOptions& options);

/// The "units" object every JSON result carries: the system and each quantity's unit.
nlohmann::ordered_json units_json(mech::UnitSystem units);

/// The whole result of one case file as a JSON value, keys in the documented order.
nlohmann::ordered_json to_json(const Document& doc, const WriteOptions& options);

/// The JSON result, indented, ending in a newline.
void write_json(std::ostream& out, const Document& doc, const WriteOptions& options);

/// The JSON results of several case files as one indented array, ending in a newline.
void write_json_array(std::ostream& out, const std::vector<Document>& docs, const WriteOptions& options);

/// The JSON result on one line ending in a newline (the filter's output); not flushed.
void write_json_line(std::ostream& out, const Document& doc, const WriteOptions& options);

/// The CSV header row, newline included: its columns follow the units, axes and failure analysis.
std::string csv_header(const Document& doc, const WriteOptions& options);

/// One row per chosen ply face per load case, after a header row naming each column and unit;
/// with options.summary, one row per load case: the constants and the failure load factors.
void write_csv(std::ostream& out, const Document& doc, const WriteOptions& options);

/// The through-thickness plot of every load case as one plain SVG 1.1 page.
void write_svg(std::ostream& out, const Document& doc, const WriteOptions& options);

/// The plate's results alone (`torvisk plate`): text, and JSON (the plate object after the
/// version, title and units). The document must carry a plate.
void write_plate_text(std::ostream& out, const Document& doc, const WriteOptions& options);
void write_plate_json(std::ostream& out, const Document& doc, const WriteOptions& options);

/// The plate as contour maps on one SVG 1.1 page: the deflection under the pressure, and
/// the buckling mode of every load case that buckles the plate.
void write_plate_svg(std::ostream& out, const Document& doc);

/// The note that stands for frequencies a missing density leaves out ("" when there are
/// frequencies): which materials, or the core, lack a density.
std::string density_note(const Document& doc);

/// The unit of mass per area: kg/m^2, lb/in^2 (weight), t/mm^2.
const char* mass_per_area_unit(mech::UnitSystem units);

}  // namespace torvisk::results
