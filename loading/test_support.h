// Helpers shared by the loading tests: a fresh shared state, a scratch working
// directory for data files, and expected console bytes built by the line
// control rule (a record beginning with a blank starts a new line with CR LF
// and shows the rest; an empty record ends with CR LF).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

inline Name12 name12(std::string_view typed) {
  Name12 name;
  name.fill(' ');
  for (std::size_t i = 0; i < typed.size() && i < name.size(); ++i) name[i] = typed[i];
  return name;
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void put_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

/// A zeroed state with the driver's constants, a laminate of `nmat` materials
/// (core answer `core`), and a scratch directory as the working directory.
class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.IONE = 1;
    s.ITHREE = 3;
    s.NO_UC = 'N';
    s.NO_LC = 'n';
    laminate(1, 'N');
    old_dir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("torvisk_loading_" + std::to_string(::getpid()) + "_" +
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
  void laminate(int nmat, char core) {
    s.NMAT = nmat;
    s.ANSCORE = core;
  }
  /// Names of the files in the working directory, sorted, one per line.
  std::string files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& n : names) all += n + "\n";
    return all;
  }

  // Value-initialised: every number 0 and every character a zero byte, as at
  // program start. Large, so it lives on the heap.
  std::unique_ptr<AnalysisState> state_ = std::make_unique<AnalysisState>();
  AnalysisState& s = *state_;
  std::filesystem::path dir_, old_dir_;
};

}  // namespace torvisk::testing
