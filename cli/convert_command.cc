// convert: a session's laminate and loading files as a TOML case file, read
// by the session's own readers, so `analyse` on the result sees the same case.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "cases/case_writer.h"
#include "cases/session_files.h"
#include "cli/commands.h"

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
  std::ofstream file;
  if (!o.output.empty()) {
    file.open(o.output, std::ios::binary);
    if (!file) {
      complain("torvisk: cannot write " + o.output);
      return kFailed;
    }
  }
  std::ostream& out = o.output.empty() ? std::cout : file;
  cases::write_case_toml(out, c, comment);
  out.flush();
  if (!out) {
    complain("torvisk: cannot write " + (o.output.empty() ? std::string("the case") : o.output));
    return kFailed;
  }
  return kOk;
}

}  // namespace torvisk::cli
