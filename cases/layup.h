// The layup shorthand: "[0/±45/90]s" and friends, read into the plies it
// stands for, from the top.
//
//   layup  := "[" seq "]" [count] ["s"]
//   seq    := item { "/" item }
//   item   := ( angle | "(" seq ")" | "C" ) [ "_" count | count-after-group ]
//   angle  := [ "±" | "+-" | "∓" | "-+" | "+" | "-" ] number
//
// Columns count characters (Unicode code points), not bytes: "±" is one
// column, as a terminal shows it, so a column points at what the user sees.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvisk::cases {

struct LayupPly {
  double angle = 0;   // degrees; 0 for the core
  bool core = false;  // the "C": the nonstructural core
};

/// A shorthand that does not follow the grammar. what() reads
/// `layup "[0/±45/9O]s": column 9: expected a number`.
class LayupError : public std::invalid_argument {
 public:
  LayupError(std::string_view layup, int column, std::string reason);
  int column() const { return column_; }
  const std::string& reason() const { return reason_; }

 private:
  int column_;
  std::string reason_;
};

/// The plies of a shorthand, from the top. Throws LayupError.
std::vector<LayupPly> parse_layup(std::string_view layup);

}  // namespace torvisk::cases
