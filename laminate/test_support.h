// The laminate tests' fixture: a fresh state and both record units backed by
// strings, with the dialogue steps run on typed lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record/record_io.h"
#include "record/test_support.h"
#include "state/test_support.h"

namespace torvisk::testing {

inline const std::string kInvalid = row(" **** Invalid response ****", 39) + kEmpty;

/// Counts the occurrences of `part` in `text`.
inline int count(const std::string& text, std::string_view part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LaminateTest : public ::testing::Test {
 protected:
  /// Runs a dialogue step on typed lines; returns the console bytes.
  template <class Step>
  std::string run(Step step, std::string typed) {
    use_string_console(std::move(typed));
    step(s);
    return take_console_output();
  }

  TestUnits units_;
  std::unique_ptr<AnalysisState> state_ = fresh_state();
  AnalysisState& s = *state_;
};

}  // namespace torvisk::testing
