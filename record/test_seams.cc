// Test seams of the record layer: the console and the file unit backed by
// strings instead of the process's standard input and output and the disk.
#include "record/record_io.h"
#include "record/record_io_internal.h"

namespace torvisk {

using namespace detail;

void use_string_console(std::string typed_lines, bool terminal) {
  Console& c = the_console();
  c = Console{};
  c.strings = true;
  c.terminal = terminal;
  c.typed = std::move(typed_lines);
}

std::string take_console_output() {
  std::string shown;
  shown.swap(the_console().captured);
  return shown;
}

void use_process_console() { the_console() = Console{}; }

void use_string_files() {
  disconnect();
  string_store() = StringFiles{};
  string_store().in_use = true;
}

void put_string_file(std::string_view name, std::string bytes) {
  string_store().files[std::string(name)] = std::move(bytes);
}

const std::map<std::string, std::string, std::less<>>& string_files() {
  return string_store().files;
}

std::string take_string_file(std::string_view name) {
  auto& files = string_store().files;
  const auto found = files.find(name);
  if (found == files.end()) return std::string();
  std::string bytes = std::move(found->second);
  files.erase(found);
  return bytes;
}

void use_disk_files() {
  disconnect();
  string_store() = StringFiles{};
}

}  // namespace torvisk
