// The state the tests start from, as the driver leaves it at program start.
#pragma once

#include <memory>

#include "state/analysis_state.h"

namespace torvisk::testing {

/// A zeroed state with its constants, as at program start. Large, so it
/// lives on the heap.
inline std::unique_ptr<AnalysisState> fresh_state() { return std::make_unique<AnalysisState>(); }

}  // namespace torvisk::testing
