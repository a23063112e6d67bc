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

/// The whole report file of a load case to the connected file unit: the
/// header naming the laminate and loading files, then the five file pages.
void write_report_pages(const AnalysisState& s);

/// Stiffness matrices [A], [B], [D] to the report file / the screen.
void WRITMAT(const AnalysisState& s);
void SHOWMAT(const AnalysisState& s);

/// Compliance matrices [A'], [B'], [C'], [D'] to the report file / the screen.
void WRITINV(const AnalysisState& s);
void SHOWINV(const AnalysisState& s);

/// Engineering constants (a notice for a laminate not declared symmetric); the
/// screen page first asks whether they are wanted, into ANSMORE.
void WRITENG(const AnalysisState& s);
void SHOWENG(AnalysisState& s);

/// Mid-plane strains and curvatures: total = environmental + mechanical.
void WRSTXY(const AnalysisState& s);
void SHSTXY(const AnalysisState& s);

/// Ply strains and stresses in the fibre-normal directions, every ply 1..NPLY;
/// on the screen one ply per page.
void WRST12(const AnalysisState& s);
void SHST12(const AnalysisState& s);

}  // namespace torvisk
