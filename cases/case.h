// The case model: what one case file (TOML or JSON) or one set of the
// session's files describes, ready for the mechanics. Materials carry the
// names the case gave them (session files: "1", "2", ...), strengths resolved
// (ultimate strains and ST filled in), so a Case needs no further reading.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mechanics/margins.h"
#include "mechanics/mechanics.h"
#include "mechanics/plate.h"

namespace torvisk::cases {

struct Case {
  std::string title;
  std::optional<std::string> id;  // `id`, a string or a number, echoed in the results
  bool id_is_number = false;      // then `id` holds the number's JSON text
  mech::UnitSystem units = mech::UnitSystem::SI;
  mech::Laminate laminate;         // materials named, plies from the top
  std::string layup;               // the shorthand as given; empty when plies were listed
  // [laminate]'s own material (an index into laminate.materials; -1 when the
  // case leaves it open) and ply thickness (the material's own when not
  // given): what a design search lays its plies in.
  int material = -1;
  std::optional<double> ply_thickness;
  int laminate_line = 0;           // the [laminate] table's line, for messages
  std::vector<mech::LoadCase> loads;
  mech::CriterionSet criteria = mech::kEveryCriterion;  // the criteria that sign the case off
  // [failure]: last-ply failure asked for by the case, and how a ply is discounted.
  std::optional<mech::Discount> last_ply;
  double matrix_retention = 0;                           // in [0, 1)
  std::optional<mech::Plate> plate;  // the case's [plate], when it describes one
};

/// A case or data file that is wrong: the file, the line (0: the file as a
/// whole), the column where known (0: not known) and what was expected.
/// what() reads "file:line: message" or "file:line:column: message".
class CaseError : public std::runtime_error {
 public:
  CaseError(std::string file, int line, std::string message, int column = 0);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }  // in characters, from 1
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  int column_;
  std::string message_;
};

}  // namespace torvisk::cases
