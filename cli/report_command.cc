// report: the session's report file for one load case, written by the
// session's own analysis chain and pages, so it is byte for byte the file
// option 3 of the session writes for the same laminate and loading files.
// The only file of this room that reaches into the session.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "analysis/analysis.h"
#include "cases/session_files.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "state/analysis_state.h"
#include "record/record_io.h"
#include "report/report.h"

namespace torvisk::cli {

namespace {

// The header names a data file as the session's 12-column answer held it:
// the base name, blank-padded or cut to 12 columns.
Name12 header_name(const std::string& path) {
  const std::string base = std::filesystem::path(path).filename().string();
  Name12 name;
  name.fill(' ');
  for (std::size_t c = 0; c < base.size() && c < name.size(); ++c) name[c] = base[c];
  return name;
}

// The report file's header and pages, as OUTPUT writes them for option 3.
void write_report(AnalysisState& s, const std::string& path) {
  open_path(path);
  write_report_pages(s);
  close();
}

// The reason a write was refused, in the system's words where the record
// layer kept them.
std::string refusal(const RecordError& error) {
  if (error.kind == RecordError::write_refused) return errno ? std::strerror(errno) : "refused by the device";
  return errno ? std::strerror(errno) : "cannot open it";
}

}  // namespace

int report(const ReportOptions& o) {
  auto state = std::make_unique<AnalysisState>();
  AnalysisState& s = *state;
  const Procedure here("_MAIN");
  try {
    cases::read_session_state(s, o.laminate, o.loading);
  } catch (const cases::CaseError& error) {
    complain(error.what());
    return kBadInput;
  }
  s.LAMFILE = header_name(o.laminate);
  s.LODFILE = header_name(o.loading);
  analyse_load_case(s);

  if (!o.output.empty()) {
    try {
      write_report(s, o.output);
    } catch (const RecordError& error) {
      const std::string reason = refusal(error);
      close_all();
      complain("torvisk: cannot write " + o.output + ": " + reason);
      return kFailed;
    }
    return kOk;
  }
  // Without -o the report goes through a temporary file to standard output:
  // the record layer writes files, and standard output may be a pipe. The
  // temporary file is the program's own: removed at the end and by the
  // ending signals, and unlinked before the copy, so a reader that goes away
  // (SIGPIPE) leaves nothing behind either.
  OutputFile temporary;
  std::string path;
  if (const std::string refused = temporary.open_temporary(&path); !refused.empty()) {
    complain("torvisk: cannot make a temporary file for the report: " + refused);
    return kFailed;
  }
  try {
    write_report(s, path);
  } catch (const RecordError& error) {
    const std::string reason = refusal(error);
    close_all();
    complain("torvisk: cannot write the report: " + reason);
    return kFailed;
  }
  std::ifstream in(path, std::ios::binary);
  temporary.abandon();
  Output out("", "the report");
  out.open();
  out.stream() << in.rdbuf();
  return out.finish() ? kOk : kFailed;
}

}  // namespace torvisk::cli
