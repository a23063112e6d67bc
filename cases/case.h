// The case model: what one case file (TOML or JSON) or one set of the
// session's files describes, ready for the mechanics. Materials carry the
// names the case gave them (session files: "1", "2", ...), strengths resolved
// (ultimate strains and ST filled in), so a Case needs no further reading.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mechanics/mechanics.h"

namespace torvisk::cases {

struct Case {
  std::string title;
  std::optional<std::string> id;  // `id`, a string or a number, echoed in the results
  bool id_is_number = false;      // then `id` holds the number's JSON text
  mech::UnitSystem units = mech::UnitSystem::SI;
  mech::Laminate laminate;         // materials named, plies from the top
  std::string layup;               // the shorthand as given; empty when plies were listed
  std::vector<mech::LoadCase> loads;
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
