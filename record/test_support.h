// Helpers shared by the tests of every folder: a scratch working directory
// for data files, file bytes, and console bytes built by the line control rule (a record beginning with a blank starts
// a new line with CR LF and shows the rest; an empty record ends with CR LF).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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

/// Makes an empty temporary directory the working directory while alive.
class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvisk-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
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

}  // namespace torvisk::testing
