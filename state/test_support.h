// The state the tests start from, as the driver leaves it at program start.
#pragma once

#include <memory>

#include "state/analysis_state.h"

namespace torvisk::testing {

/// A zeroed state with the driver's constants, as at program start. Large, so
/// it lives on the heap.
inline std::unique_ptr<AnalysisState> fresh_state() {
  auto s = std::make_unique<AnalysisState>();
  set_constants(*s);
  return s;
}

}  // namespace torvisk::testing
