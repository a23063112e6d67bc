// The limits of the data model, kept by the laminate dialogue and its files:
// an answer beyond them is asked again, a file value beyond them ends the run.
#pragma once

namespace torvisk {

constexpr int kMaxPlyMaterials = 9;   // the tenth material is the core
constexpr int kMaxLibraryEntries = 25;

/// True when lo <= value <= hi.
inline bool within(int value, int lo, int hi) { return lo <= value && value <= hi; }

/// The refusal of an answer beyond the limits, written as the output-options
/// menu writes it; the caller then asks its question again from its first row.
void invalid_response();

/// A count or material number just read from the file unit that the data model
/// cannot hold: ends the run with the fatal error report naming the file and
/// that record, before any array is filled past its end. `position` is the
/// last column of the refused field.
[[noreturn]] void refuse_file_value(int position);

}  // namespace torvisk
