// Margins of safety: how far a laminate stands from failure once the load
// case's factor of safety is applied, MS = LF / factor - 1, and the critical
// margin of a case over its load cases and the criteria that sign it off.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "mechanics/mechanics.h"

namespace torvisk::mech {

/// The criteria that sign a case off, indexed by Criterion.
using CriterionSet = std::array<bool, kCriteria>;
inline constexpr CriterionSet kEveryCriterion = [] {
  CriterionSet all{};
  for (bool& c : all) c = true;
  return all;
}();

/// LF / factor - 1; none without a load factor.
std::optional<double> margin(const std::optional<double>& load_factor, double factor);

/// The smallest first-ply margin of a case.
struct CriticalMargin {
  double MS = 0;
  std::size_t load_case = 0;  // index into the case's load cases
  Criterion criterion = Criterion::max_stress;
  PlyFace at;
  Mode mode = Mode::fibre_tension;
};

/// The smallest first-ply margin over the load cases and the signing criteria;
/// on an exact tie the first load case, then the first criterion in the
/// table's order. None when no signing criterion has a margin. `responses[k]`
/// answers `loads[k]`; cheap (no mechanics), so a search may call it per laminate.
std::optional<CriticalMargin> critical_margin(const std::vector<const LoadCase*>& loads,
                                              const std::vector<const Response*>& responses,
                                              const CriterionSet& sign_off = kEveryCriterion);
std::optional<CriticalMargin> critical_margin(const std::vector<LoadCase>& loads,
                                              const std::vector<Response>& responses,
                                              const CriterionSet& sign_off = kEveryCriterion);

}  // namespace torvisk::mech
