// convert: a session's laminate and loading files as a TOML case file, read
// by the session's own readers, so `analyse` on the result sees the same case.
#include <filesystem>

#include "cases/case_writer.h"
#include "cases/session_files.h"
#include "cli/commands.h"
#include "cli/output.h"

namespace torvisk::cli {

int convert(const ConvertOptions& o) {
  cases::Case c;
  try {
    c = cases::import_session_files(o.laminate, o.loadings);
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return kBadInput;
  }
  // The files by the names the case gives them, which are UTF-8 as TOML needs
  // even where the file names are not.
  std::string comment = "converted from " + c.title;
  for (const mech::LoadCase& load : c.loads) comment += ", " + load.name;
  comment += "; units guessed from the moduli, check them";
  // A case needs a load case: without a loading file, a zero one to fill in.
  if (c.loads.empty()) {
    mech::LoadCase none;
    none.name = "no load";
    none.moisture.assign(c.laminate.materials.size(), 0.0);
    c.loads.push_back(none);
  }
  // A case file is data the user goes on to edit: synced before it replaces
  // an older one.
  Output out(o.output, "the case");
  if (!out.open()) return kFailed;
  cases::write_case_toml(out.stream(), c, comment);
  if (!out.finish(true)) return kFailed;
  return kOk;
}

}  // namespace torvisk::cli
