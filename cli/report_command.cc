// report: the session's report file for one load case, written by the
// session's own analysis chain and pages, so it is byte for byte the file
// option 3 of the session writes for the same laminate and loading files.
// The only file of this room that reaches into the session.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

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

// The reason a write was refused, in the system's words: the record layer's
// refusal leaves the failed call's errno.
std::string refusal(const RecordError& error) {
  if (errno != 0) return std::strerror(errno);
  return error.kind == RecordError::write_refused ? "refused by the device" : "cannot open it";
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

  try {
    if (o.output.empty() || o.output == "-")
      open_standard_output();
    else
      open_path(o.output);
    write_report_pages(s);
    close();
  } catch (const RecordError& error) {
    // The system's reason, before the clean-up's own calls can change it.
    const std::string reason = refusal(error);
    close_all();
    complain("torvisk: cannot write " + (o.output.empty() || o.output == "-" ? std::string("the report") : o.output) +
             ": " + reason);
    return kFailed;
  }
  return kOk;
}

}  // namespace torvisk::cli
