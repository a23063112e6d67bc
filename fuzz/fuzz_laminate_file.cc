// libFuzzer target: a whole session on a laminate data file of arbitrary
// bytes. The scripted answers read the file, type an environmental load case
// and show every report page on the screen, so the reader's limits, the
// analysis on whatever values the file holds (zeros, huge exponents, NaN
// producing divisors) and the report formatting all run on fuzzed data.
// A run must end only through the program stop or the fatal error report
// (run with -close_fd_mask=2: every refused file writes that report).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/program.h"
#include "record/record_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::FILE* f = std::fopen("fuzz.lam", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::string answers =
      "y\n"          // continue
      "y\n"          // laminate stored in a file
      "fuzz.lam\n"
      "y\n"          // continue
      "n\n"          // loading not stored
      "y\n1000.\n-50.\n25.\n3.\n-2.\n1.\n"  // mechanical loads
      "20.\n120.\n0.5\n0.7\n0.9\n0.2\n0.1\n0.3\n0.4\n0.6\n0.8\n"  // temperatures, moisture
      "n\n"          // do not save
      "y\n"          // continue
      "2\n";         // screen only
  answers.append(400, '\n');  // every pause and question answered yes
  answers += "n\n";
  torvisk::use_string_console(answers);
  const int status = torvisk::run_session();
  if (status != 0 && status != 4) std::abort();
  torvisk::take_console_output();
  return 0;
}
