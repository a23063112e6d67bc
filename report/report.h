// The results report: the output destination, the report file and its five
// pages. Each page comes in twins with the same texts: a file operation that
// writes it to the open report file and a screen operation that shows it on
// the console and closes it with the page pause.
#pragma once

#include "state/analysis_state.h"

namespace torvisk {

/// Asks for the destination (screen and file, screen only, file only), writes
/// the whole report file first when one is wanted, then shows the screen pages.
void OUTPUT(AnalysisState& s);

/// Stiffness matrices [A], [B], [D] to the report file / the screen.
void WRITMAT(AnalysisState& s);
void SHOWMAT(AnalysisState& s);

/// Compliance matrices [A'], [B'], [C'], [D'] to the report file / the screen.
void WRITINV(AnalysisState& s);
void SHOWINV(AnalysisState& s);

/// Engineering constants (a notice for a laminate not declared symmetric); the
/// screen page first asks whether they are wanted, into ANSMORE.
void WRITENG(AnalysisState& s);
void SHOWENG(AnalysisState& s);

/// Mid-plane strains and curvatures: total = environmental + mechanical.
void WRSTXY(AnalysisState& s);
void SHSTXY(AnalysisState& s);

/// Ply strains and stresses in the fibre-normal directions, every ply 1..NPLY;
/// on the screen one ply per page.
void WRST12(AnalysisState& s);
void SHST12(AnalysisState& s);

}  // namespace torvisk
