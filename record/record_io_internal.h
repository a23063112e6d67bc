// Shared between the parts of the record layer (fields, units, output files);
// not for use outside record/.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "record/fields.h"

namespace torvisk {

/// A statement that the program itself gets wrong (a malformed format list, an
/// item that does not fit its descriptor): never something a user can cause.
[[noreturn]] void record_io_misuse(const char* what);

/// The parsed list for a format text, parsed on first use and kept.
const FormatList& cached_format(std::string_view format);

// The file unit's platform layer, shared with the output files
// (record/output_file.cc).

/// Creates a file of its own at `prefix` and unpredictable letters, never one
/// that exists nor the target of a link planted there; -1 (errno set) when
/// the folder will not take one.
int create_exclusive_file(const std::string& prefix, mode_t mode, std::string* path);

/// Every byte it can; how many were written before the device refused (errno
/// set), all when none was. "Try again" and interrupted calls are waited out.
std::size_t write_to_descriptor(int fd, std::string_view bytes);

/// The ending signals (INT, TERM, HUP, QUIT) held while it lives, so a file
/// just made is known to the handlers before one can remove it.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

/// From a signal handler: removes the new files of the output files still
/// being written. Async-signal-safe.
void remove_output_files();

}  // namespace torvisk
