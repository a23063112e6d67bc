// The exhaustive stacking-sequence search: every sequence of an angle set,
// from the fewest plies up, under the design rules, that meets a case's load
// cases; the best by ply count, then critical margin.
//
// Sequences are enumerated depth first, ply by ply from the top; a prefix is
// cut only when no completion of it can obey the rules (so no design is
// lost), and the prefixes at a fixed depth are shared out among threads. Each
// thread keeps its own best list under one total order (margin descending,
// then the sequence by its angles' places in the angle set), so the merged
// list does not depend on how many threads there were.
//
// This room uses mechanics only.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/evaluation.h"

namespace torvisk::design {

/// The design rules, each on unless turned off.
struct Rules {
  bool symmetric = true;     // the lower half mirrors the upper; an odd count has its own middle ply
  bool balanced = true;      // as many +theta as -theta for every theta other than 0 and 90
  bool contiguous = true;    // at most kContiguous adjacent plies of one angle, across the mid-plane
  bool ten_percent = true;   // each family of the set (0, +-45, 90) at least 10 % of the plies
  bool outer = true;         // the top and the bottom ply +45 or -45
};
inline constexpr int kContiguous = 4;
inline constexpr int kOuterAngle = 45;

/// The stated limits of a search.
inline constexpr int kMaxPlies = 64;
inline constexpr int kMaxAngles = 8;
inline constexpr int kMaxTop = 1000;

struct SearchOptions {
  int min_plies = 1, max_plies = 1;
  int top = 10;
  Rules rules;
  int threads = 1;
};

/// One sequence as the search saw it.
struct Candidate {
  std::vector<int> stack;   // indices into the angle set, from the top
  double margin = 0;        // the critical margin; +infinity when no criterion has one
  std::optional<double> buckling;  // the smallest buckling factor, with a plate
};

/// What the searcher's threads report while they work (read from another thread).
struct Progress {
  std::atomic<long long> examined{0};
  std::atomic<int> plies{0};
};

struct SearchResult {
  long long examined = 0;           // sequences that obeyed the rules and were analysed
  std::vector<Candidate> designs;   // plies ascending, then margin descending
  std::optional<Candidate> best;    // the best margin of every sequence examined, buckling aside
};

/// The search over `problem`'s angle set; throws std::invalid_argument on
/// options beyond the limits above.
SearchResult search(const Problem& problem, const SearchOptions& options,
                    Progress* progress = nullptr);

/// The angles usable under the rules: under `balanced`, a +theta whose -theta
/// the set lacks (theta other than 0 and 90) cannot be used.
std::vector<bool> usable_angles(const std::vector<double>& angles, const Rules& rules);

/// Whether a whole sequence (angles from the top) obeys the rules: the
/// definition the enumeration's cuts must agree with.
bool obeys(const std::vector<double>& angles, const std::vector<int>& stack, const Rules& rules);

/// The shorthand of a sequence: "[45/-45/0/90]s" for an even count that
/// mirrors, else every ply ("[45/-45/0/-45/45]").
std::string layup_text(const std::vector<double>& angles, const std::vector<int>& stack);

/// An angle as the shorthand writes it: "45", "-45", "22.5".
std::string angle_text(double angle);

}  // namespace torvisk::design
