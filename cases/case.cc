#include "cases/case.h"

namespace torvisk::cases {

namespace {
std::string located(const std::string& file, int line, int column, const std::string& message) {
  if (line <= 0) return file + ": " + message;
  if (column <= 0) return file + ":" + std::to_string(line) + ": " + message;
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}
}  // namespace

CaseError::CaseError(std::string file, int line, std::string message, int column)
    : std::runtime_error(located(file, line, column, message)),
      file_(std::move(file)),
      line_(line),
      column_(column),
      message_(std::move(message)) {}

}  // namespace torvisk::cases
