// Helpers shared by the laminate tests: a fresh shared state, a scratch
// working directory for data files, and expected console bytes built by the
// line control rule (a record beginning with a blank starts a new line with
// CR LF and shows the rest; an empty record ends with CR LF).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "driver/analysis_state.h"
#include "driver/record_io.h"

namespace torvisk::testing {

/// A text record as the console shows it: CR LF, then all but its first column.
inline std::string row(std::string_view text, std::size_t width) {
  std::string record(text.substr(0, width));
  record.resize(width, ' ');
  return "\r\n" + record.substr(1);
}
/// An empty record (made by a "/").
inline const std::string kEmpty = "\r\n";
inline const std::string kInvalid = row(" **** Invalid response ****", 39) + kEmpty;

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void put_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

/// Counts the occurrences of `part` in `text`.
inline int count(const std::string& text, std::string_view part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

/// A zeroed state with the driver's constants, and a scratch directory as the
/// working directory.
class LaminateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.IONE = 1;
    s.ITHREE = 3;
    s.NO_UC = 'N';
    s.NO_LC = 'n';
    old_dir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("torvisk_laminate_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    close_all();
    use_process_console();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  /// Runs a dialogue step on typed lines; returns the console bytes.
  template <class Step>
  std::string run(Step step, std::string typed) {
    use_string_console(std::move(typed));
    step(s);
    return take_console_output();
  }

  // Value-initialised: every number 0 and every character a zero byte, as at
  // program start. Large, so it lives on the heap.
  std::unique_ptr<AnalysisState> state_ = std::make_unique<AnalysisState>();
  AnalysisState& s = *state_;
  std::filesystem::path dir_, old_dir_;
};

}  // namespace torvisk::testing
