// The session's own laminate and loading data files as a case, read by the
// session's own readers, so the command line sees exactly what a session
// would. The session's materials have no names: they are named by number.
#pragma once

#include <string>
#include <vector>

#include "cases/case.h"
#include "cases/case_reader.h"
#include "state/analysis_state.h"

namespace torvisk::cases {

/// The laminate file and one load case per loading file (named by the file's
/// base name). A session file carries no units: they come from the strengths
/// file when it says, else from the size of the fibre modulus (1e8 and more
/// is Pa, less is psi). Throws CaseError "file:record: what went wrong".
Case import_session_files(const std::string& laminate_path,
                          const std::vector<std::string>& loading_paths,
                          const StrengthsFile* strengths = nullptr);

/// Reads a laminate file, then a loading file for it, into the session's
/// state through the session's own readers, as a session that read both
/// would hold them. Throws CaseError "file:record: what went wrong".
void read_session_state(AnalysisState& s, const std::string& laminate_path,
                        const std::string& loading_path);

/// The unit system a session laminate's moduli suggest.
mech::UnitSystem guess_units(const mech::Laminate& laminate);

/// Why a case cannot be the session's files ("62 plies; the session holds at most 50"), or
/// empty when it fits: SI or US units, at most 50 plies and 9 ply materials, one core.
std::string session_misfit(const Case& c);

/// Writes a case that fits the session (session_misfit is empty) as the session's laminate
/// file and one loading file per load case, through the session's own writers. Returns a
/// note for each value the files' four digits (E12.4, F8.2, F7.2) do not hold as the case
/// gave it. Throws CaseError naming the file that cannot be written, or the value too large
/// for its field.
std::vector<std::string> export_session_files(const Case& c, const std::string& laminate_path,
                                              const std::vector<std::string>& loading_paths);

}  // namespace torvisk::cases
