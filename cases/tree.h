// A parsed case file, TOML or JSON, as one tree of plain values, each knowing
// the line it was written on. The case reader checks one tree whatever the
// syntax was, so both syntaxes refuse the same mistakes with the same words.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvisk::cases {

struct Member;

struct Value {
  enum class Kind { table, array, string, number, boolean, other };
  Kind kind = Kind::table;
  int line = 0;                // where it was written; a table: its header or opening brace
  int column = 0;              // a string: the column of its opening quote (0: not known)
  bool verbatim = false;       // a string spelled on its line as it reads, no escape in it
  std::string text;            // a string; for `other`, the kind's name ("date", "null")
  double number = 0;
  bool boolean = false;
  std::vector<Member> members;  // a table's keys, in file order
  std::vector<Value> items;                            // an array's values

  /// The member of that key, or nullptr.
  const Value* find(std::string_view key) const;
};

/// One key of a table and its value. A struct of its own rather than a
/// std::pair: a pair may not hold the still incomplete Value.
struct Member {
  std::string key;
  Value value;
};

/// "a table", "an array", "a string", "a number", "true or false" ...
const char* kind_name(const Value& value);

/// Parses TOML; a syntax error throws CaseError naming `file`, its line and column.
Value parse_toml(std::string_view text, const std::string& file);

/// Parses JSON; `first_line` is the line number of the text's first line (a
/// JSON Lines filter passes the input line). Throws CaseError, with the
/// column of a syntax error.
Value parse_json(std::string_view text, const std::string& file, int first_line = 1);

}  // namespace torvisk::cases
