// report: the session's report file for one load case, written by the
// session's own analysis chain and pages, so it is byte for byte the file
// option 3 of the session writes for the same laminate and loading files.
// The only file of this room that reaches into the session.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "analysis/analysis.h"
#include "cases/session_files.h"
#include "cli/commands.h"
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

  // Without -o the report goes through a temporary file to standard output:
  // the record layer writes files, and standard output may be a pipe.
  std::string path = o.output;
  if (path.empty()) {
    const char* directory = std::getenv("TMPDIR");
    path = std::string(directory && *directory ? directory : "/tmp") + "/torvisk-reportXXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
      complain("torvisk: cannot make a temporary file in " + path);
      return kFailed;
    }
    ::close(fd);
  }
  try {
    write_report(s, path);
  } catch (const RecordError&) {
    close_all();
    complain("torvisk: cannot write " + path);
    if (o.output.empty()) std::remove(path.c_str());
    return kFailed;
  }
  if (o.output.empty()) {
    std::ifstream in(path, std::ios::binary);
    std::cout << in.rdbuf();
    std::cout.flush();
    std::remove(path.c_str());
    if (!std::cout) {
      complain("torvisk: cannot write the report");
      return kFailed;
    }
  }
  return kOk;
}

}  // namespace torvisk::cli
