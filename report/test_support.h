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

#include "record/test_support.h"
#include "state/test_support.h"

namespace torvisk::testing {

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
inline std::string file_records(const std::vector<std::string>& lines) {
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
