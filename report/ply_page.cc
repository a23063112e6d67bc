// The ply stress and strain page: every ply's strains and stresses in its
// fibre-normal (1-2) directions, total = mechanical + residual and
// residual = environmental - expansional. Every ply 1..NPLY is listed, for a
// symmetric laminate too: bending strains differ in sign between the halves,
// so the lower half does not mirror the upper one and must be shown.
#include "record/record_io.h"
#include "report/report.h"

namespace torvisk {
namespace {

constexpr const char* kValueRow = "(A11,E12.4,A2,E12.4,A2,E12.4,A2,E12.4,A2,E12.4)";
constexpr char kNoLabel[] = "           ";  // 11 blanks
constexpr char kGap[] = "  ";

void page_heading(Unit unit) {
  write(unit, unit == file ? "(/,/,/,A50)" : "(/,A50)", {" Below are the laminae stresses and strains"});
  write(unit, "(A50)", {" in the fiber-normal (1-2) directions:"});
  write(unit, "(A50,A12)", {" Strain(total) = Strain(mechanical) + Strain(resid", "ual)"});
  write(unit, "(A50,A12)", {" Strain(residual) = Strain(environmental) -Strain(", "expansional)"});
  write(unit, "(A50)", {" Stress = [Q] x Strain"});
}

void column_heading(Unit unit) {
  write(unit, "(/,A40,A40,/)",
        {"                Total      Mechanical", "  Residual   Environmental  Expansional"});
}

/// The strain (or stress) rows of ply k: components 1 and 2 with their
/// expansional part; the shear row has none and ends after Environmental.
void component_rows(Unit unit, const char* label, int k, const Array2<float, kMaxPlies, 3>& total,
                    const Array2<float, kMaxPlies, 3>& mechanical,
                    const Array2<float, kMaxPlies, 3>& residual,
                    const Array2<float, kMaxPlies, 3>& environ,
                    const Array2<float, kMaxPlies, 2>& expansional) {
  write(unit, kValueRow,
        {kNoLabel, total(k, 1), kGap, mechanical(k, 1), kGap, residual(k, 1), kGap, environ(k, 1), kGap,
         expansional(k, 1)});
  write(unit, kValueRow,
        {Text{label}, total(k, 2), kGap, mechanical(k, 2), kGap, residual(k, 2), kGap, environ(k, 2), kGap,
         expansional(k, 2)});
  write(unit, kValueRow,
        {kNoLabel, total(k, 3), kGap, mechanical(k, 3), kGap, residual(k, 3), kGap, environ(k, 3)});
}

/// The 15 records of ply k after its header line.
void ply_values(Unit unit, const AnalysisState& s, int k) {
  column_heading(unit);
  component_rows(unit, "  Strains:", k, s.E12TT, s.E12MC, s.E12RS, s.E12EN, s.E12EX);
  column_heading(unit);
  component_rows(unit, " Stresses:", k, s.S12TT, s.S12MC, s.S12RS, s.S12EN, s.S12EX);
}

/// The ply header line; `format` carries the empty records before it.
void ply_header(Unit unit, const char* format, const AnalysisState& s, int k) {
  write(unit, format,
        {"   Ply", k, ":  ( Theta=", s.THETA(k), " degrees,", "Thickness=", s.THICK(k), " units )"});
}

constexpr const char* kFirstPlyHeader = "(/,/,A7,I2,A11,F6.2,A11,A10,E12.4,A8)";
constexpr const char* kLaterPlyHeader = "(/,/,/,/,/,/,/,/,A7,I2,A11,F6.2,A11,A10,E12.4,A8)";

}  // namespace

void WRST12(const AnalysisState& s) {
  const Procedure here("WRST12");
  page_heading(file);
  for (int k = 1; k <= s.NPLY; ++k) {
    ply_header(file, kFirstPlyHeader, s, k);
    ply_values(file, s, k);
  }
}

// One ply per screen page: the first shares its page with the heading, every
// later one stands on a page of its own.
void SHST12(const AnalysisState& s) {
  const Procedure here("SHST12");
  page_heading(console);
  for (int k = 1; k <= s.NPLY; ++k) {
    ply_header(console, k == 1 ? kFirstPlyHeader : kLaterPlyHeader, s, k);
    ply_values(console, s, k);
    write(console, "(/)", {});
    if (k > 1) write(console, "(/,/,/,/,/,/)", {});
    pause();
  }
}

}  // namespace torvisk
