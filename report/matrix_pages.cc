// The stiffness page ([A], [B], [D]) and the compliance page ([A'], [B'],
// [C'], [D']). Each page is one list of rows written to either unit, so the
// file page and its screen twin cannot drift apart; where the two differ (the
// empty lines around the page, the width of some texts) the unit decides.
#include "record/record_io.h"
#include "report/report.h"

namespace torvisk {
namespace {

constexpr const char* kMatrixRow = "(1X,3E12.4,A2,3E12.4)";

/// One printed line of a half: row r of the left and of the right matrix,
/// the column index running along the line.
void matrix_row(Unit unit, const char* format, const Matrix3& left, const Matrix3& right, int r) {
  write(unit, format, {left(r, 1), left(r, 2), left(r, 3), " :", right(r, 1), right(r, 2), right(r, 3)});
}

/// The six-by-six matrix as two halves split by a hyphen line; every colon,
/// the separator's included, stands in column 39 of the file.
void matrix_halves(Unit unit, const Matrix3& upper_left, const Matrix3& upper_right,
                   const Matrix3& lower_left, const Matrix3& lower_right) {
  matrix_row(unit, "(/,/,/,/,1X,3E12.4,A2,3E12.4)", upper_left, upper_right, 1);
  matrix_row(unit, kMatrixRow, upper_left, upper_right, 2);
  matrix_row(unit, kMatrixRow, upper_left, upper_right, 3);
  write(unit, "(A37,A2,A37)",
        {" ------------------------------------", "-:", "-------------------------------------"});
  for (int r = 1; r <= 3; ++r) matrix_row(unit, kMatrixRow, lower_left, lower_right, r);
}

void stiffness_page(Unit unit, const AnalysisState& s) {
  write(unit, unit == file ? "(/,/,A50)" : "(/,/,/,/,A50)",
        {" The matrices [A],[B], and [D] form the general"});
  write(unit, "(A50,A17)", {" constitutive equation which relates the applied"});
  write(unit, "(A50,A17)", {" loads and moments N and M to the strains eps"});
  write(unit, "(A50,/,/)", {" and curvature k, i.e."});
  write(unit, "(A50,A17)",
        {" \xDA  In-plane-loads, N \xBF   \xDA  A  :  B  \xBF   \xDA In-pla", "ne-strains, eps \xBF"});
  write(unit, "(A50,A17)",
        {" \xB3--------------------\xB3 = \xB3-----:-----\xB3 * \xB3-------", "----------------\xB3"});
  write(unit, "(A50,A17)",
        {" \xC0 Applied Moments, M \xD9   \xC0  B  :  D  \xD9   \xC0    Cur", "vature, k       \xD9"});
  // The lower left block is [B] again, row by row, as the heading labels it.
  matrix_halves(unit, s.AMAT, s.BMAT, s.BMAT, s.DMAT);
  write(unit, unit == file ? "(/,/)" : "(/)", {});
}

void compliance_page(Unit unit, const AnalysisState& s) {
  if (unit == file) {
    write(file, "(/,/,A50,A2)", {" The matrices [A'],[B'],[C'] & [D'] form the gener", "al"});
    write(file, "(A50)", {" constitutive equation which relates the applied"});
    write(file, "(A50)", {" loads and moments N and M to the strains eps"});
  } else {
    write(console, "(/,/,/,/,A52)", {" The matrices [A'],[B'],[C'] & [D'] form the general"});
    write(console, "(A52)", {" constitutive equation which relates the applied"});
    write(console, "(A52)", {" loads and moments N and M to the strains eps"});
  }
  write(unit, "(A50,/,/)", {" and curvature k, i.e."});
  write(unit, "(A50,A17)",
        {" \xDA In-plane-strains, eps \xBF   \xDA  A' :  B' \xBF   \xDA  In", "-plane-loads, N \xBF"});
  write(unit, "(A50,A17)",
        {" \xB3-----------------------\xB3 = \xB3-----:-----\xB3 * \xB3----", "----------------\xB3"});
  write(unit, "(A50,A17)",
        {" \xC0     Curvature, k      \xD9   \xC0  C' :  D' \xD9   \xC0 App", "lied Moments, M \xD9"});
  // [C'] is printed as computed, not taken from [B'] (the two agree only in
  // exact arithmetic).
  matrix_halves(unit, s.APRM, s.BPRM, s.CPRM, s.DPRM);
  write(unit, unit == file ? "(/,/)" : "(/)", {});
}

}  // namespace

void WRITMAT(const AnalysisState& s) {
  const Procedure here("WRITMAT");
  stiffness_page(file, s);
}

void SHOWMAT(const AnalysisState& s) {
  const Procedure here("SHOWMAT");
  stiffness_page(console, s);
  pause();
}

void WRITINV(const AnalysisState& s) {
  const Procedure here("WRITINV");
  compliance_page(file, s);
}

void SHOWINV(const AnalysisState& s) {
  const Procedure here("SHOWINV");
  compliance_page(console, s);
  pause();
}

}  // namespace torvisk
