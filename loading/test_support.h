// The loading tests' fixture: a fresh state holding a laminate of one ply
// material, and both record units backed by strings for the loading files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "record/record_io.h"
#include "record/test_support.h"
#include "state/test_support.h"

namespace torvisk::testing {

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { laminate(1, 'N'); }
  /// A laminate of `nmat` materials with the core answer `core`.
  void laminate(int nmat, char core) {
    s.NMAT = nmat;
    s.ANSCORE = core;
  }
  /// Names of the files written or prepared, sorted, one per line.
  std::string files() const {
    std::string all;
    for (const auto& n : stored_names()) all += n + "\n";
    return all;
  }

  TestUnits units_;
  std::unique_ptr<AnalysisState> state_ = fresh_state();
  AnalysisState& s = *state_;
};

}  // namespace torvisk::testing
