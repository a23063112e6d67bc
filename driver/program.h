// The program driver: the order of a run and its load-case loop.
#pragma once

#include "state/analysis_state.h"

namespace torvisk {

/// Runs the whole session on the console as connected (the process's own, or a
/// test's strings); returns its exit status: 0 after a normal stop, 4 after
/// the fatal error report, which goes to standard error.
int run_session();

/// The main program: banner, laminate, load cases, until a stop.
[[noreturn]] void MAIN(AnalysisState& s);  // named "_MAIN" in the call chain
/// The opening banner.
void INTRO(const AnalysisState& s);
/// The continue question; stops the program on a no.
void KEEPON(AnalysisState& s);

}  // namespace torvisk
