// Laminate definition: the laminate questions, the material library, the
// material property and ply layup questions, the laminate data file and the
// laminate picture. The driver calls LAMQUIZ, LAMREAD, VERILAM and LAMWRIT in
// that order, once per run; LAMQUIZ calls the others for a typed laminate.
#pragma once

#include <string>
#include <string_view>

#include "state/analysis_state.h"

namespace torvisk {

/// The laminate dialogue: stored in a file? If not, symmetry, core, the number
/// of ply materials, then MATERLS, RDMACN, RDLAYS and RDGEOM.
void LAMQUIZ(AnalysisState& s);
/// The material library: offers it, reads the chosen library file and copies
/// the selected entries into MATPROP.
void MATERLS(AnalysisState& s);
/// The typed material properties, when the library was declined.
void RDMACN(AnalysisState& s);
/// The ply count NPLY and the core ply ICORE, by layup kind.
void RDLAYS(AnalysisState& s);
/// Orientation, material and thickness of every ply; mirrors a symmetric laminate.
void RDGEOM(AnalysisState& s);
/// Reads a stored laminate when the user said there is one.
void LAMREAD(AnalysisState& s);
/// The records of a laminate data file, read from the connected file unit
/// into NMAT, MATPROP, NPLY, ICORE, THETA, THICK and MATNO (and ANSSYM, ANSCORE).
void read_laminate_records(AnalysisState& s);
/// Reads the laminate data file at `path` (any length) without a prompt: the
/// command line's import. Failures throw RecordError as in the session.
void read_laminate_file(AnalysisState& s, std::string_view path);
/// Offers to save a typed laminate and writes its data file.
void LAMWRIT(AnalysisState& s);
/// The records of a laminate data file, written to the connected file unit
/// from NMAT, MATPROP, NPLY, ICORE, THETA, THICK, MATNO, ANSSYM and ANSCORE.
void write_laminate_records(const AnalysisState& s);
/// Writes the laminate data file at `path` (any length) without a prompt, as
/// LAMWRIT saves one: the command line's export. Failures throw RecordError.
void write_laminate_file(const AnalysisState& s, std::string_view path);
/// The record number of ply k's record in the laminate data file of `s`.
int laminate_ply_record(const AnalysisState& s, int k);
/// The record number of property j (E1 .. MTHICK) of material m in a laminate data file.
int laminate_property_record(int m, int j);
/// The picture of the laminate: material lines, then the plies, boxed up to
/// 8 plies, compact from 9.
void VERILAM(const AnalysisState& s);

/// The file a library name opens: the working directory's copy when there is
/// one, else the copy installed with the program, else the plain name (whose
/// read then ends the run with the report naming it).
std::string library_path(const std::string& name);

}  // namespace torvisk
