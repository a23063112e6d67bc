// The program driver: the order of a run and its load-case loop.
#pragma once

#include "state/analysis_state.h"

namespace torvisk {

/// Runs the whole session on the console as connected (the process's own, or a
/// test's strings); returns its exit status: 0 after a no to a continue or
/// more-load-cases question, 4 after the fatal error report, which goes to
/// standard error.
int run_session();

/// The main program: banner, laminate, load cases; returns at the first no to
/// a continue or more-load-cases question.
void MAIN(AnalysisState& s);  // named "_MAIN" in the call chain
/// The opening banner.
void INTRO(const AnalysisState& s);
/// The continue question; false on a no, which ends the run.
bool KEEPON(AnalysisState& s);

}  // namespace torvisk
