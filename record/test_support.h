// Helpers shared by the tests of every folder: both record units backed by
// strings, the error a step throws, file bytes, and console bytes built by the
// line control rule (a record beginning with a blank starts
// a new line with CR LF and shows the rest; an empty record ends with CR LF).
#pragma once

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "record/record_io.h"

namespace torvisk::testing {

/// A text record as the console shows it: CR LF, then all but its first column
/// of the text blank-padded (or cut) to `width`.
inline std::string row(std::string_view text, std::size_t width) {
  std::string record(text.substr(0, width));
  record.resize(width, ' ');
  return "\r\n" + record.substr(1);
}
/// An empty record (made by a "/").
inline const std::string kEmpty = "\r\n";

/// A 12-column file name as typed: blank-padded.
inline std::array<char, 12> name12(std::string_view typed) {
  std::array<char, 12> name;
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

/// For its lifetime, the console backed by strings (no typed lines yet) and
/// the file unit backed by strings (no files) or, for the tests of the disk
/// itself, on the disk; at its end both units are disconnected and back on
/// the process's console and the disk.
class TestUnits {
 public:
  enum Files { strings, disk };
  explicit TestUnits(Files files = strings) {
    if (files == strings)
      use_string_files();
    else
      use_disk_files();
    use_string_console("");
  }
  ~TestUnits() {
    close_all();
    use_disk_files();
    use_process_console();
  }
  TestUnits(const TestUnits&) = delete;
  TestUnits& operator=(const TestUnits&) = delete;
};

/// A string file's bytes ("" when there is none).
inline std::string stored(std::string_view name) {
  const auto found = string_files().find(name);
  return found == string_files().end() ? std::string() : found->second;
}

/// Puts a string file, as a data file prepared beside the user's.
inline void store(std::string_view name, std::string bytes) { put_string_file(name, std::move(bytes)); }

/// The names of the string files, sorted.
inline std::vector<std::string> stored_names() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : string_files()) names.push_back(name);
  return names;
}

/// The RecordError that `step` throws; a test failure when it throws none.
template <class Step>
RecordError error_of(Step step) {
  try {
    step();
  } catch (const RecordError& error) {
    return error;
  }
  ADD_FAILURE() << "no RecordError was thrown";
  return RecordError{};
}

}  // namespace torvisk::testing
