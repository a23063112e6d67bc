// The limits of the data model, kept by the laminate dialogue and its files
// (an answer beyond them is asked again; a file value beyond them ends the run
// through refuse_record before any array is filled past its end), and the
// rule both material steps end with.
#pragma once

#include "state/analysis_state.h"

namespace torvisk {

constexpr int kMaxPlyMaterials = 9;   // the tenth material is the core
constexpr int kMaxLibraryEntries = 25;

/// True when lo <= value <= hi.
inline bool within(int value, int lo, int hi) { return lo <= value && value <= hi; }

/// The refusal of an answer beyond the limits, written as the output-options
/// menu writes it; the caller then asks its question again from its first row.
void invalid_response();

/// The core material, the last one, carries no stiffness and no expansion:
/// its properties become zeros, whatever was typed or chosen for them.
void zero_core_material(AnalysisState& s);

}  // namespace torvisk
