// Shared between the two halves of the record layer (fields and units); not
// for use outside record/fields.cc and record/record_io.cc.
#pragma once

#include <string_view>

#include "record/fields.h"

namespace torvisk {

/// A statement that the program itself gets wrong (a malformed format list, an
/// item that does not fit its descriptor): never something a user can cause.
[[noreturn]] void record_io_misuse(const char* what);

/// The parsed list for a format text, parsed on first use and kept.
const FormatList& cached_format(std::string_view format);

}  // namespace torvisk
