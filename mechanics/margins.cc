#include "mechanics/margins.h"

#include <stdexcept>

namespace torvisk::mech {

std::optional<double> margin(const std::optional<double>& load_factor, double factor) {
  if (!load_factor) return std::nullopt;
  return *load_factor / factor - 1;
}

std::optional<CriticalMargin> critical_margin(const std::vector<const LoadCase*>& loads,
                                              const std::vector<const Response*>& responses,
                                              const CriterionSet& sign_off) {
  if (loads.size() != responses.size())
    throw std::invalid_argument("critical_margin: one response per load case");
  std::optional<CriticalMargin> critical;
  for (std::size_t k = 0; k < loads.size(); ++k) {
    if (!responses[k]->has_failure) continue;
    for (Criterion c : kAllCriteria) {
      if (!sign_off[static_cast<int>(c)]) continue;
      const FirstPlyFailure& f = responses[k]->first_ply[static_cast<int>(c)];
      const std::optional<double> ms = margin(f.LF, loads[k]->factor);
      // Strictly smaller: a tie stays with the earlier load case and criterion.
      if (!ms || (critical && !(*ms < critical->MS))) continue;
      critical = CriticalMargin{*ms, k, c, f.at, f.mode};
    }
  }
  return critical;
}

std::optional<CriticalMargin> critical_margin(const std::vector<LoadCase>& loads,
                                              const std::vector<Response>& responses,
                                              const CriterionSet& sign_off) {
  std::vector<const LoadCase*> l;
  std::vector<const Response*> r;
  for (const LoadCase& load : loads) l.push_back(&load);
  for (const Response& response : responses) r.push_back(&response);
  return critical_margin(l, r, sign_off);
}

}  // namespace torvisk::mech
