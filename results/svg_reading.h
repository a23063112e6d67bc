// What the plot tests share to read a plot back as a reader would.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace torvisk::results::testing {

/// A tick label's value: a negative one is written with the minus sign U+2212, never a hyphen.
inline double tick_value(const std::string& label) {
  const std::string minus = "\u2212";
  if (label.compare(0, minus.size(), minus) == 0) return -std::stod(label.substr(minus.size()));
  EXPECT_EQ(label.find('-'), std::string::npos) << "a hyphen for a minus in " << label;
  return std::stod(label);
}

}  // namespace torvisk::results::testing
