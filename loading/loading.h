// Loading definition: one load case, typed in the loading dialogue or read from
// a loading data file, shown for checking and, when typed, offered for saving.
// The driver calls LODQUIZ, LODREAD, VERILOD and LODWRIT in that order at the
// start of every load case; which of them has work to do is decided by ANSFILE.
#pragma once

#include <string_view>

#include "state/analysis_state.h"

namespace torvisk {

/// The stored-file question; for a typed load case the mechanical loads and
/// the environmental state. Sets ANSFILE, and when typed ANSSTRN, ANSLOAD,
/// NMECH, MMECH, TSERV, TCURE and the moisture contents asked.
void LODQUIZ(AnalysisState& s);
/// The six applied loads and moments per unit length, without echo (LODQUIZ only).
void RDMELD(AnalysisState& s);
/// Service and cure temperatures and moisture contents, each echoed (LODQUIZ only).
void RDENLD(AnalysisState& s);

/// Reads a stored load case when ANSFILE is yes; moisture for NPMAT ply materials.
void LODREAD(AnalysisState& s);
/// The records of a loading data file, read from the connected file unit;
/// moisture for NPMAT ply materials of the laminate already in the state.
void read_loading_records(AnalysisState& s);
/// Reads the loading data file at `path` (any length) without a prompt, for
/// the laminate already in the state: the command line's import.
void read_loading_file(AnalysisState& s, std::string_view path);
/// Offers to save a typed load case (ANSFILE no) to a loading data file.
void LODWRIT(AnalysisState& s);
/// The records of a loading data file, written to the connected file unit
/// from ANSSTRN, ANSLOAD, NMECH, MMECH, TSERV, TCURE and the ply materials' MOIST.
void write_loading_records(const AnalysisState& s);
/// Writes the loading data file at `path` (any length) without a prompt, as
/// LODWRIT saves one: the command line's export. Failures throw RecordError.
void write_loading_file(const AnalysisState& s, std::string_view path);

/// Shows the load case just defined; asks nothing and does not pause.
void VERILOD(const AnalysisState& s);

}  // namespace torvisk
