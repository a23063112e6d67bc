// OUTPUT: where the results of a load case go, and the report file's header.
#include <algorithm>

#include "record/record_io.h"
#include "report/report.h"

namespace torvisk {
namespace {

constexpr int kScreenAndFile = 1;
constexpr int kScreenOnly = 2;
constexpr int kFileOnly = 3;

/// The menu is shown again, whole, after every invalid choice; only the
/// first column of the typed line counts, a blank or empty line being 0.
int ask_option() {
  int IOPT = 0;
  for (;;) {
    write(console, "(/,/,/,A39,/)", {" Output options:                 Enter:"});
    write(console, "(A39)", {"    Screen and File                1"});
    write(console, "(A39)", {"    Screen only                    2"});
    write(console, "(A39,/)", {"    File only                      3"});
    read(console, "(I1)", {&IOPT});
    if (IOPT == kScreenAndFile || IOPT == kScreenOnly || IOPT == kFileOnly) return IOPT;
    write(console, "(A39,/)", {kInvalidResponse});
  }
}

/// A data file name never entered in the run still holds its initial zero
/// bytes; the header shows such a name as blanks, so the file stays text.
Name12 header_name(const Name12& name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return c == '\0'; })) {
    Name12 blanks;
    blanks.fill(' ');
    return blanks;
  }
  return name;
}

void write_report_file(AnalysisState& s) {
  write(console, "(/,A48,/)", {" What would you like to call the output file?"});
  read(console, "(A12)", {s.OUTFILE});
  open(s.OUTFILE);
  write_report_pages(s);
  close();
}

}  // namespace

void write_report_pages(const AnalysisState& s) {
  const Name12 lamfile = header_name(s.LAMFILE);
  const Name12 lodfile = header_name(s.LODFILE);
  write(file, "(A22,A12)", {" Laminate data file =", lamfile});
  write(file, "(A22,A12)", {" Loading data file  =", lodfile});
  WRITMAT(s);
  WRITINV(s);
  WRITENG(s);
  WRSTXY(s);
  WRST12(s);
}

void OUTPUT(AnalysisState& s) {
  const Procedure here("OUTPUT");
  const int IOPT = ask_option();
  // The file is complete and closed before the first screen page is shown.
  if (IOPT == kScreenAndFile || IOPT == kFileOnly) write_report_file(s);
  if (IOPT == kScreenAndFile || IOPT == kScreenOnly) {
    SHOWMAT(s);
    SHOWINV(s);
    SHOWENG(s);
    SHSTXY(s);
    SHST12(s);
  }
}

}  // namespace torvisk
