// convert: a session's laminate and loading files as a TOML case file, read
// by the session's own readers, so `analyse` on the result sees the same case;
// and a case file as the session's files, written by the session's own writers,
// so a case made for the command line opens in the session.
#include <filesystem>

#include "cases/case_reader.h"
#include "cases/case_writer.h"
#include "cases/session_files.h"
#include "cli/commands.h"
#include "cli/output.h"

namespace torvisk::cli {

namespace {

bool is_case_file(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  return ext == ".toml" || ext == ".json" || ext == ".TOML" || ext == ".JSON";
}

// A case as the session's files: NAME.lam and NAME.lod (NAME-1.lod, NAME-2.lod, ... for
// several load cases), NAME from -o or the case file's own name, in the working folder.
int case_to_session(const ConvertOptions& o) {
  if (!o.loadings.empty()) {
    complain("torvisk convert: a case file converts alone: give it without other files");
    return kUsage;
  }
  if (o.output == "-") {
    complain("torvisk convert: a case becomes two or more session files: -o names them, it cannot be -");
    return kUsage;
  }
  cases::Case c;
  try {
    c = cases::read_case_file(o.laminate);
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return kBadInput;
  }
  if (const std::string misfit = cases::session_misfit(c); !misfit.empty()) {
    complain(o.laminate + ": does not fit the session: " + misfit);
    return kBadInput;
  }
  std::string name = o.output.empty() ? std::filesystem::path(o.laminate).stem().string() : o.output;
  if (const std::string ext = std::filesystem::path(name).extension().string(); ext == ".lam" || ext == ".LAM")
    name.resize(name.size() - ext.size());
  const std::string laminate = name + ".lam";
  std::vector<std::string> loadings;
  for (std::size_t k = 0; k < c.loads.size(); ++k)
    loadings.push_back(c.loads.size() == 1 ? name + ".lod" : name + "-" + std::to_string(k + 1) + ".lod");
  std::vector<std::string> notes;
  try {
    notes = cases::export_session_files(c, laminate, loadings);
  } catch (const cases::CaseError& e) {
    complain(e.what());
    return e.line() > 0 ? kBadInput : kFailed;
  }
  for (const std::string& note : notes) complain("torvisk: note: " + note);
  // The session asks for a file's name in 12 columns.
  for (const std::string& path : [&] {
         std::vector<std::string> all{laminate};
         all.insert(all.end(), loadings.begin(), loadings.end());
         return all;
       }()) {
    if (std::filesystem::path(path).filename().string().size() > 12)
      complain("torvisk: note: the session reads file names of at most 12 characters: rename " + path);
  }
  bool strengths = false;
  for (const mech::Material& m : c.laminate.materials) strengths |= m.strengths.has_value();
  if (strengths)
    complain("torvisk: note: the session's files hold no strengths; analyse --laminate " + laminate +
             " --strengths S.toml gives them back");
  return kOk;
}

}  // namespace

int convert(const ConvertOptions& o) {
  if (is_case_file(o.laminate)) return case_to_session(o);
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
