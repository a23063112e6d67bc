// Helpers for the report tests: a scratch working directory for the report
// file, and the expected bytes of a page built from its records by the record
// rules (file: every record ends CR LF; console: the first character is line
// control, an empty record is CR LF, the pause stands after CR LF LF CR).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/analysis_state.h"

namespace torvisk::testing {

/// A fresh state as the driver leaves it before the laminate phase.
inline std::unique_ptr<AnalysisState> fresh_state() {
  auto s = std::make_unique<AnalysisState>();
  s->IONE = 1;
  s->ITHREE = 3;
  s->NO_UC = 'N';
  s->NO_LC = 'n';
  return s;
}

/// Makes an empty temporary directory the working directory while alive.
class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvisk-report-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  const std::filesystem::path& path() const { return path_; }
  /// The names of the files in the directory, sorted.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline Name12 name12(std::string_view text) {
  Name12 name;
  name.fill(' ');
  for (std::size_t i = 0; i < text.size() && i < name.size(); ++i) name[i] = text[i];
  return name;
}

/// `text` blank-padded to n columns.
inline std::string pad(std::string_view text, std::size_t n) {
  std::string padded(text);
  padded.resize(std::max(n, padded.size()), ' ');
  return padded;
}

/// n empty records.
inline std::vector<std::string> empty(int n) { return std::vector<std::string>(n, ""); }

/// Records one after the other.
inline std::vector<std::string> records(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

/// The report file made of these records.
inline std::string file_bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

/// A record standing for the page pause in a list of console records.
inline const std::string kPause = "\x01pause";

/// The console bytes of these records. Every report record begins with a
/// blank, which the console takes as CR LF before the rest of the record.
inline std::string console_bytes(const std::vector<std::string>& lines) {
  std::string bytes;
  bool advanced = true;  // after a pause the next record brings its own advance
  for (const auto& line : lines) {
    if (line == kPause) {
      if (!advanced) bytes += "\r\n";
      bytes += "\n\rPress Enter to Continue.";
      advanced = true;
    } else if (line.empty()) {
      bytes += "\r\n";
      advanced = false;
    } else {
      bytes += "\r\n" + line.substr(1);
      advanced = false;
    }
  }
  return bytes;
}

/// The UTF-8 box characters of a heading written as their code page 437
/// bytes, so expected headings can be typed as they look.
inline std::string cp437(std::string_view utf8) {
  static const std::pair<std::string_view, char> kBoxes[] = {
      {"\u250C", '\xDA'}, {"\u2510", '\xBF'}, {"\u2502", '\xB3'}, {"\u2514", '\xC0'}, {"\u2518", '\xD9'}};
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    bool boxed = false;
    for (const auto& [box, byte] : kBoxes) {
      if (utf8.substr(i, box.size()) == box) {
        bytes += byte;
        i += box.size();
        boxed = true;
        break;
      }
    }
    if (!boxed) bytes += utf8[i++];
  }
  return bytes;
}

/// A value as E12.4 writes it ("  0.1235E+03", " -0.1235E+03"), taken from
/// the C library's %e. Its rounding differs from the record layer's only at
/// exact halves, and the test values keep far from them.
inline std::string e12_4(float value) {
  if (value == 0) return "  0.0000E+00";
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.3E", static_cast<double>(value));  // -d.dddE+xx
  std::string text = digits;
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  const int exponent = std::stoi(text.substr(6)) + 1;
  char field[32];
  std::snprintf(field, sizeof field, "%s0.%c%s%c%c%02d", negative ? " -" : "  ", text[0],
                text.substr(2, 3).c_str(), 'E', exponent < 0 ? '-' : '+', std::abs(exponent));
  return field;
}

}  // namespace torvisk::testing
