// Writers of a failure envelope: the readable table, JSON, CSV and the plot.
#pragma once

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "mechanics/envelope.h"
#include "mechanics/mechanics.h"

namespace torvisk::results {

/// One envelope with what its writers name: the case's title and units, the
/// load case it was drawn about. The pointed-to values must outlive the writing.
struct EnvelopeDocument {
  std::string title;
  mech::UnitSystem units = mech::UnitSystem::SI;
  const mech::LoadCase* load = nullptr;  // its own point is marked on the plot
  const mech::Envelope* envelope = nullptr;
};

/// The unit of one of the six resultants in the case's units (N/m, N*m/m, ...).
const char* resultant_unit(mech::Resultant r, mech::UnitSystem units);

/// The load case's own value of a resultant.
double resultant_value(const mech::LoadCase& load, mech::Resultant r);

/// The table of every ray's lambda per criterion and each criterion's least
/// lambda, at most 100 columns wide.
void write_envelope_text(std::ostream& out, const EnvelopeDocument& doc);

/// The envelope as a JSON value, keys in the documented order.
nlohmann::ordered_json envelope_json(const EnvelopeDocument& doc);

/// The JSON, indented, ending in a newline.
void write_envelope_json(std::ostream& out, const EnvelopeDocument& doc);

/// A header row, then one row per criterion and ray.
void write_envelope_csv(std::ostream& out, const EnvelopeDocument& doc);

/// The plot: one closed curve per criterion (open rays leave a gap), axes
/// through the origin, the load case's point marked; plain SVG 1.1.
void write_envelope_svg(std::ostream& out, const EnvelopeDocument& doc);

}  // namespace torvisk::results
