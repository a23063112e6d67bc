// libFuzzer target: numeric input fields of every width and implied-decimal
// count, and the output of whatever value they give under every descriptor
// in use. A field may be refused, but never crash or read out of bounds, and
// what is written always fills exactly its width.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "record/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int d = data[0] % 12;
  const std::string_view field(reinterpret_cast<const char*>(data + 1), size - 1);
  float value = 0;
  if (torvisk::read_real_field(field, d, &value) == torvisk::FieldStatus::ok) {
    static const int widths[][2] = {{6, 2}, {6, 3}, {7, 2}, {8, 2}};
    for (const auto& wd : widths)
      if (torvisk::format_f(value, wd[0], wd[1]).size() != std::size_t(wd[0])) std::abort();
    static const int ewidths[][2] = {{8, 3}, {10, 3}, {10, 4}, {12, 4}, {12, 5}};
    for (const auto& wd : ewidths)
      if (torvisk::format_e(value, wd[0], wd[1]).size() != std::size_t(wd[0])) std::abort();
  }
  int n = 0;
  if (torvisk::read_int_field(field, &n) == torvisk::FieldStatus::ok) {
    for (int w = 1; w <= 3; ++w)
      if (torvisk::format_i(n, w).size() != std::size_t(w)) std::abort();
  }
  return 0;
}
