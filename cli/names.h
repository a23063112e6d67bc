// The words the command line accepts for criteria and faces, checked against
// mechanics' one table of names, with a suggestion for a near miss.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "mechanics/mechanics.h"

namespace torvisk::cli {

/// The name among `names` nearest to `word` within three edits (insertions,
/// deletions, replacements), the first on a tie; empty when none is so near.
std::string closest(std::string_view word, const std::vector<std::string>& names);

/// The criteria's keys in the table's order: "max_stress", ..., as CLI11 lists them.
std::vector<std::string> criterion_keys();

/// "; did you mean tsai_wu?" for a near miss of one of `names`, else empty.
std::string did_you_mean(std::string_view word, const std::vector<std::string>& names);

/// A CLI11 check of one criterion key: "tsai-wu not in {...}; did you mean tsai_wu?".
CLI::Validator criterion_check();

/// A CLI11 check of a comma-separated list of faces, each named at most once.
CLI::Validator faces_check();

/// The faces of a list faces_check() has passed, indexed by mech::Face.
std::array<bool, 3> faces_in(const std::string& list);

/// The criterion of a key criterion_check() has passed; throws std::invalid_argument otherwise.
mech::Criterion criterion_of(const std::string& key);

}  // namespace torvisk::cli
