// The five report pages, file and screen twins, byte for byte. The expected
// records are typed from the page layouts; the record rules (CR LF after every
// file record, first-character line control on the console) turn them into
// bytes.
#include <gtest/gtest.h>

#include <functional>

#include "record/record_io.h"
#include "report/report.h"
#include "report/test_support.h"

namespace torvisk {
namespace {

using namespace torvisk::testing;
using Page = std::function<void(AnalysisState&)>;  // a page, or SHOWENG with its question
using Lines = std::vector<std::string>;

/// The bytes a file page writes to the report file; it must show nothing.
std::string file_page(Page page, AnalysisState& s) {
  // The string-backed units last until this function returns, and the result is copied out before
  // they are torn down. The console starts with no typed lines, so a file page that asked or
  // paused would find no input.
  TestUnits units;
  open(name12("page.txt"));
  page(s);
  // The report is closed before stored() looks it up, the same order OUTPUT keeps between writing
  // a report and showing the first screen page.
  close();
  EXPECT_EQ(take_console_output(), "");
  return stored("page.txt");
}

/// The console bytes of a screen page, with `typed` as the user's answers.
std::string screen_page(Page page, AnalysisState& s, const std::string& typed) {
  // `typed` needs one line for the question, if the page asks one, and one for each pause. With
  // too few, the read ends in a RecordError; lines left over go unnoticed. No TestUnits is made
  // here, so the console stays on strings after the return.
  use_string_console(typed);
  page(s);
  return take_console_output();
}

// ---------------------------------------------------------------- matrices
// Element (r, c) carries its own indices in its digits, so a row printed as
// a column, or a block taken from the wrong matrix, shows at once.
std::unique_ptr<AnalysisState> matrix_state() {
  auto s = fresh_state();
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) {
      // Row 2, column 3 gives 23, so AMAT prints 0.2300E+05, BMAT -0.1150E+02 and DMAT 0.2300E-01.
      // The scales keep the blocks apart, and the negative [B] and [B'] put a sign into the E12.4
      // fields.
      const float rc = float(10 * r + c);
      s->AMAT(r, c) = rc * 1000.0f;
      s->BMAT(r, c) = -rc * 0.5f;
      s->DMAT(r, c) = rc * 0.001f;
      s->APRM(r, c) = rc * 1e-7f;
      s->BPRM(r, c) = -rc * 1e-9f;
      s->DPRM(r, c) = rc * 1e-4f;
    }
  }
  // [C'] differs from [B'] transposed here, to show it is printed as stored.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) s->CPRM(r, c) = float(20 * r + 2 * c) * 1e-9f;
  return s;
}

// A blank, 37 hyphens, the colon in column 39 and 37 more hyphens make 76 columns. A value row has
// 1 + 36 + 2 + 36 = 75, one less, because its right half starts straight after the colon with a
// 36-column group.
const std::string kSeparator = " " + std::string(37, '-') + ":" + std::string(37, '-');

// The trailing blanks are part of the record, since A50 fills its whole width. The second and
// third texts go through "(A50,A17)" with a single item; the record stops at the A17 that has no
// value, so it is 50 columns wide and not 67.
const Lines kStiffnessText = {
    pad(" The matrices [A],[B], and [D] form the general", 50),
    pad(" constitutive equation which relates the applied", 50),
    pad(" loads and moments N and M to the strains eps", 50),
    pad(" and curvature k, i.e.", 50),
};
// Shared by the file and screen tests. The two empty records come from the slashes that end
// "(A50,/,/)", the four after the boxes from the slashes that open the first matrix row's format.
// The lower left block repeats the [B] values in the same row order, not transposed.
const Lines kStiffnessBody = records({
    empty(2),
    {cp437(" ┌  In-plane-loads, N ┐   ┌  A  :  B  ┐   ┌ In-plane-strains, eps ┐"),
     cp437(" │--------------------│ = │-----:-----│ * │-----------------------│"),
     cp437(" └ Applied Moments, M ┘   └  B  :  D  ┘   └    Curvature, k       ┘")},
    empty(4),
    {"   0.1100E+05  0.1200E+05  0.1300E+05 : -0.5500E+01 -0.6000E+01 -0.6500E+01",
     "   0.2100E+05  0.2200E+05  0.2300E+05 : -0.1050E+02 -0.1100E+02 -0.1150E+02",
     "   0.3100E+05  0.3200E+05  0.3300E+05 : -0.1550E+02 -0.1600E+02 -0.1650E+02",
     kSeparator,
     "  -0.5500E+01 -0.6000E+01 -0.6500E+01 :  0.1100E-01  0.1200E-01  0.1300E-01",
     "  -0.1050E+02 -0.1100E+02 -0.1150E+02 :  0.2100E-01  0.2200E-01  0.2300E-01",
     "  -0.1550E+02 -0.1600E+02 -0.1650E+02 :  0.3100E-01  0.3200E-01  0.3300E-01"},
});

// The closing "(/,/)" carries no items, and two slashes separate three records, hence empty(3) at
// the end. The screen's single "(/)" gives two in the same way.
TEST(ReportStiffnessPage, FileRecords) {
  auto s = matrix_state();
  EXPECT_EQ(file_page(WRITMAT, *s),
            file_records(records({empty(2), kStiffnessText, kStiffnessBody, empty(3)})));
}

TEST(ReportStiffnessPage, ScreenHasFourEmptyLinesFirstTwoLastAndThePause) {
  auto s = matrix_state();
  // The one typed line answers the pause that ends the page; kPause is the last record shown.
  EXPECT_EQ(screen_page(SHOWMAT, *s, "\n"),
            console_bytes(records({empty(4), kStiffnessText, kStiffnessBody, empty(2), {kPause}})));
}

TEST(ReportStiffnessPage, HeadingBoxesAreSingleCodePage437Bytes) {
  auto s = matrix_state();
  const std::string page = file_page(WRITMAT, *s);
  // Box-drawing characters all start with the byte E2 in UTF-8, so one left unconverted in the
  // page's text would be caught here.
  EXPECT_EQ(page.find("\xE2"), std::string::npos);  // no UTF-8 lead byte
  // These bytes are typed as escapes and do not go through cp437(), so the check holds
  // independently of that helper. The blank after \xDA also ends the escape; a hex digit in its
  // place would be read as part of it.
  EXPECT_NE(page.find("\r\n \xDA  In-plane-loads, N \xBF"), std::string::npos);
}

// Begins at the fourth heading text, the first one that both units print at the same width; the
// three before it are spelled out in each test. In the lower left block, row 1, column 2 is (20 +
// 4) * 1e-9 = 0.2400E-07, while [B'] holds -0.2100E-07 at row 2, column 1.
const Lines kComplianceBody = records({
    {pad(" and curvature k, i.e.", 50)},
    empty(2),
    {cp437(" ┌ In-plane-strains, eps ┐   ┌  A' :  B' ┐   ┌  In-plane-loads, N ┐"),
     cp437(" │-----------------------│ = │-----:-----│ * │--------------------│"),
     cp437(" └     Curvature, k      ┘   └  C' :  D' ┘   └ Applied Moments, M ┘")},
    empty(4),
    {"   0.1100E-05  0.1200E-05  0.1300E-05 : -0.1100E-07 -0.1200E-07 -0.1300E-07",
     "   0.2100E-05  0.2200E-05  0.2300E-05 : -0.2100E-07 -0.2200E-07 -0.2300E-07",
     "   0.3100E-05  0.3200E-05  0.3300E-05 : -0.3100E-07 -0.3200E-07 -0.3300E-07",
     kSeparator,
     "   0.2200E-07  0.2400E-07  0.2600E-07 :  0.1100E-02  0.1200E-02  0.1300E-02",
     "   0.4200E-07  0.4400E-07  0.4600E-07 :  0.2100E-02  0.2200E-02  0.2300E-02",
     "   0.6200E-07  0.6400E-07  0.6600E-07 :  0.3100E-02  0.3200E-02  0.3300E-02"},
});

TEST(ReportCompliancePage, FileRecords) {
  auto s = matrix_state();
  // The first text needs no pad(): 50 columns from the A50 and "al" from the A2 make exactly 52.
  EXPECT_EQ(file_page(WRITINV, *s),
            file_records(records({empty(2),
                                {" The matrices [A'],[B'],[C'] & [D'] form the general",
                                 pad(" constitutive equation which relates the applied", 50),
                                 pad(" loads and moments N and M to the strains eps", 50)},
                                kComplianceBody, empty(3)})));
}

// On the screen the first three texts are 52 columns wide instead of 50.
TEST(ReportCompliancePage, ScreenRecords) {
  auto s = matrix_state();
  EXPECT_EQ(screen_page(SHOWINV, *s, "\n"),
            console_bytes(records({empty(4),
                                   {" The matrices [A'],[B'],[C'] & [D'] form the general",
                                    pad(" constitutive equation which relates the applied", 52),
                                    pad(" loads and moments N and M to the strains eps", 52)},
                                   kComplianceBody, empty(2), {kPause}})));
}

// Every matrix row is 75 columns, the separator 76, and all colons stand in
// column 39 of the file, whatever the signs of the values.
TEST(ReportMatrixPages, ColonsInColumn39) {
  auto s = matrix_state();
  // Page wraps both kinds of signature: WRITMAT and WRITINV take a const state, SHOWENG a mutable
  // one.
  for (Page page : {WRITMAT, WRITINV}) {
    const std::string bytes = file_page(page, *s);
    int rows = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = bytes.substr(start, end - start);
      // The length is tested first so that line[38] is within the line. The box headings have
      // their colon further left, in column 33 or 36, and so are not counted.
      if (line.size() < 39 || line[38] != ':' || line.find('(') != std::string::npos) continue;
      ++rows;
      // Two hyphens right after the leading blank mark the separator; a value row cannot have them
      // there, as a minus sign is followed by a digit.
      EXPECT_EQ(line.size(), line[1] == '-' && line[2] == '-' ? 76u : 75u) << line;
    }
    // Six value rows and one separator per page. Without this count, a page whose colons had all
    // moved would match no line and still pass.
    EXPECT_EQ(rows, 7);
  }
}

// ------------------------------------------------------- engineering constants
std::unique_ptr<AnalysisState> constants_state(char symmetric) {
  auto s = fresh_state();
  s->ANSSYM = symmetric;
  // In the order of ENGC(1) to ENGC(8): five in-plane constants, then three flexural ones. All
  // eight differ, so a value printed beside the wrong label shows.
  const float engc[8] = {1.375e11f, 9.25e9f, 5.125e9f, 0.3125f, 0.0625f, 1.125e11f, 8.5e9f, 4.75e9f};
  for (int i = 1; i <= 8; ++i) s->ENGC(i) = engc[i - 1];
  return s;
}

// Label 18, value 12 and unit 3 columns make 33. The ratios have no unit but still carry its three
// blanks, so the trailing blanks here must stay.
const Lines kInPlaneConstants = {
    "           EsubX=  0.13750E+12 Pa", "           EsubY=  0.92500E+10 Pa",
    "          GsubXY=  0.51250E+10 Pa", "         NUsubXY=  0.31250E+00   ",
    "         NUsubYX=  0.62500E-01   ",
};
const Lines kFlexuralConstants = {
    "          EflexX=  0.11250E+12 Pa",
    "          EflexY=  0.85000E+10 Pa",
    "           Gflex=  0.47500E+10 Pa",
};
// Two pieces of 45 and 26 columns joined into one record. The format's closing slash adds the
// empty record that follows the note in both the file and the question.
const std::string kNote = " (Note that these are only valid for balanced and symmetric laminates.)";

TEST(ReportConstantsPage, FileRecordsForASymmetricLaminate) {
  // Only N and n suppress the constants; the blank and the 'x' stand for an answer that is neither
  // yes nor no and still print them.
  for (char symmetric : {'Y', 'y', ' ', 'x'}) {
    auto s = constants_state(symmetric);
    EXPECT_EQ(file_page(WRITENG, *s),
              file_records(records({empty(1),
                                  {" These are the engineering constants for the laminate.", kNote},
                                  empty(1),
                                  {" Below are the in-plane engineering constants for the laminate:"},
                                  empty(1), kInPlaneConstants, empty(1),
                                  {" Below are the out-of-plane engineering constants for the laminate:"},
                                  empty(1), kFlexuralConstants, empty(1)})))
        << "ANSSYM=" << symmetric;
  }
}

TEST(ReportConstantsPage, FileNoticeForANonsymmetricLaminate) {
  for (char symmetric : {'N', 'n'}) {
    auto s = constants_state(symmetric);
    // The notice is 48 + 6 = 54 columns, so three blanks follow "ic.".
    EXPECT_EQ(file_page(WRITENG, *s),
              file_records({"", " No engineering constants.  Laminate not symmetric.   "}));
  }
}

TEST(ReportConstantsPage, ScreenNoticeAsksNothingAndDoesNotPause) {
  auto s = constants_state('n');
  // 'Q' is a marker: if it survives, no answer was read into ANSMORE. The empty console input
  // guards the same rule, since a question or a pause would fail for want of a line.
  s->ANSMORE = 'Q';
  // The screen's second piece is 18 columns wide where the file's is 6, which makes 48 + 18 = 66.
  EXPECT_EQ(screen_page(SHOWENG, *s, ""),
            console_bytes({"", "", pad(" No engineering constants.  Laminate not symmetric.", 66)}));
  EXPECT_EQ(s->ANSMORE, 'Q');
}

// The question fills its 66 columns exactly, so it takes no pad().
const Lines kQuestion = {
    "", "", " Would you like to see the engineering constants for the laminate?", kNote, ""};

TEST(ReportConstantsPage, ScreenNoShowsTheQuestionOnly) {
  // Only column 1 is read, so "no thanks" counts as n. A single typed line is enough because a
  // refusal returns before the pause.
  for (const char* typed : {"n\n", "N\n", "no thanks\n"}) {
    auto s = constants_state('Y');
    EXPECT_EQ(screen_page(SHOWENG, *s, typed), console_bytes(kQuestion)) << typed;
    // The answer is kept as typed, without folding its case.
    EXPECT_EQ(s->ANSMORE, typed[0]);
  }
}

TEST(ReportConstantsPage, ScreenAnyOtherAnswerShowsTheConstantsAndPauses) {
  // An empty line is not a no, and neither is " n", whose first column is blank.
  for (const char* typed : {"\n", "y\n", " n\n", "x\n"}) {
    auto s = constants_state('Y');
    // The added line feed is the answer to the pause. The five empty records before it come from
    // "(/,/,/,/)" written without items.
    EXPECT_EQ(screen_page(SHOWENG, *s, std::string(typed) + "\n"),
              console_bytes(records(
                  {kQuestion, empty(2),
                   {pad(" Below are the in-plane engineering constants for the laminate:", 67)},
                   empty(1), kInPlaneConstants, empty(2),
                   {" Below are the out-of-plane engineering constants for the laminate:"}, empty(1),
                   kFlexuralConstants, empty(5), {kPause}})))
        << typed;
  }
}

// ---------------------------------------------------------- laminate strains
std::unique_ptr<AnalysisState> strain_state() {
  auto s = fresh_state();
  // Rows come in threes of total, environmental and mechanical, and the total is the sum of the
  // other two: 2.5e-4 + 1.25e-3 = 1.5e-3 for Eps0,x. The pointer list below must keep the same
  // order.
  const float values[6][3] = {{1.5e-3f, -2.5e-4f, 3.75e-5f},  {2.5e-4f, -1.25e-4f, 0.0f},
                              {1.25e-3f, -1.25e-4f, 3.75e-5f}, {0.125f, -0.0625f, 0.5f},
                              {0.0f, 0.03125f, -0.25f},       {0.125f, -0.09375f, 0.75f}};
  Vector3* vectors[6] = {&s->EPS0, &s->EPS0EN, &s->EPS0MC, &s->CURV, &s->CURVEN, &s->CURVMC};
  for (int v = 0; v < 6; ++v)
    for (int c = 1; c <= 3; ++c) (*vectors[v])(c) = values[v][c - 1];
  return s;
}

// Opens with its own empty record, which the tests must allow for. The zeros in the state appear
// as 0.0000E+00.
const Lines kStrainEquations = {
    "",
    "            Eps0(Total) = Eps0(Environ) + Eps0(Mechanical)",
    "",
    " Eps0,x:    0.1500E-02  =   0.2500E-03  +   0.1250E-02",
    " Eps0,y:   -0.2500E-03  =  -0.1250E-03  +  -0.1250E-03",
    " Eps0,xy:   0.3750E-04  =   0.0000E+00  +   0.3750E-04",
    "",
    "            Curv(Total) = Curv(Environ) + Curv(Mechanical)",
    "",
    " Curv,x:    0.1250E+00  =   0.0000E+00  +   0.1250E+00",
    " Curv,y:   -0.6250E-01  =   0.3125E-01  +  -0.9375E-01",
    " Curv,xy:   0.5000E+00  =  -0.2500E+00  +   0.7500E+00",
};

TEST(ReportStrainPage, FileRecords) {
  auto s = strain_state();
  EXPECT_EQ(file_page(WRSTXY, *s),
            file_records(records({{"", " The in-plane strains and curvatures in the laminate",
                                 " in the load-normal (x-y) directions are as follows:",
                                 pad(" (Environmental strains are a result of moisture", 50),
                                 pad(" uptake and thermal expansion/contraction.)", 50)},
                                kStrainEquations})));
}

TEST(ReportStrainPage, ScreenRecords) {
  auto s = strain_state();
  // The screen has eleven empty records above the heading, and two between heading and equations
  // where the file has one: the one listed here and the one that opens kStrainEquations.
  EXPECT_EQ(screen_page(SHSTXY, *s, "\n"),
            console_bytes(records({empty(10),
                                   {"", " The in-plane strains and curvatures in the laminate",
                                    " in the load-normal (x-y) directions are as follows:",
                                    pad(" (Environmental strains are a result of moisture", 52),
                                    pad(" uptake and thermal expansion/contraction.)", 52), ""},
                                   kStrainEquations, empty(5), {kPause}})));
}

// -------------------------------------------------------------- ply pages
// Value (ply k, component c, column j) = +-(100k + 10c + j) units: j = 1
// total, 2 mechanical, 3 residual (negative), 4 environmental, 5 expansional.
float ply_value(int k, int c, int j, float unit) {
  // Ply 2, component 1, column 3 in units of 1e3 gives -213000, printed -0.2130E+06. Up to ply 99
  // the number has at most four digits, so E12.4 shows all of them and a misplaced value can be
  // traced to its source.
  return (j == 3 ? -1.0f : 1.0f) * float(100 * k + 10 * c + j) * unit;
}

std::unique_ptr<AnalysisState> ply_state(int plies, char symmetric) {
  auto s = fresh_state();
  s->NPLY = plies;
  s->ANSSYM = symmetric;
  for (int k = 1; k <= plies; ++k) {
    // The angles repeat 45, -45, 90, so one with a sign is among them, while the thickness grows
    // with k and differs from ply to ply.
    s->THETA(k) = k % 3 == 1 ? 45.0f : k % 3 == 2 ? -45.0f : 90.0f;
    s->THICK(k) = 1.25e-4f * float(k);
    for (int c = 1; c <= 3; ++c) {
      // These values do not obey the strain equations in the heading: 111 is not 112 - 113. A page
      // that worked out a column instead of printing the stored one would therefore fail.
      s->E12TT(k, c) = ply_value(k, c, 1, 1e-6f);
      s->E12MC(k, c) = ply_value(k, c, 2, 1e-6f);
      s->E12RS(k, c) = ply_value(k, c, 3, 1e-6f);
      s->E12EN(k, c) = ply_value(k, c, 4, 1e-6f);
      s->S12TT(k, c) = ply_value(k, c, 1, 1e3f);
      s->S12MC(k, c) = ply_value(k, c, 2, 1e3f);
      s->S12RS(k, c) = ply_value(k, c, 3, 1e3f);
      s->S12EN(k, c) = ply_value(k, c, 4, 1e3f);
    }
    // Expansional values are set for the first two components only, as the shear row prints none.
    for (int c = 1; c <= 2; ++c) {
      s->E12EX(k, c) = ply_value(k, c, 5, 1e-6f);
      s->S12EX(k, c) = ply_value(k, c, 5, 1e3f);
    }
  }
  return s;
}

const Lines kPlyHeading = {
    pad(" in the fiber-normal (1-2) directions:", 50),
    pad(" Strain(total) = Strain(mechanical) + Strain(residual)", 62),
    " Strain(residual) = Strain(environmental) -Strain(expansional)",
    pad(" Stress = [Q] x Strain", 50),
};
// The last blank is part of the 80-column record.
const std::string kColumns =
    "                Total      Mechanical     Residual   Environmental  Expansional ";

/// Rows of one group: `label` on the second, the third without expansional.
Lines value_rows(const std::string& label, int k, float unit) {
  Lines rows;
  for (int c = 1; c <= 3; ++c) {
    // Label 11, first value 12 and four more of 2 + 12 columns make 79; the shear row has three
    // more instead of four, which makes 65.
    std::string row = pad(c == 2 ? label : "", 11);
    for (int j = 1; j <= (c == 3 ? 4 : 5); ++j) row += (j > 1 ? "  " : "") + e12_4(ply_value(k, c, j, unit));
    rows.push_back(row);
  }
  return rows;
}

Lines ply_block(const std::string& header, int k) {
  // Thirteen records: the header, then two groups of six, each an empty record, the column
  // headings, an empty record and three rows. The empty records between plies are left to the
  // caller because they differ between file and screen.
  return records({{header}, empty(1), {kColumns}, empty(1), value_rows("  Strains:", k, 1e-6f),
                  empty(1), {kColumns}, empty(1), value_rows(" Stresses:", k, 1e3f)});
}

// The angle takes six columns, which -45.00 fills, so the headers keep the same length whatever
// the sign.
const std::string kPly1 = "   Ply  1:  ( Theta= 45.00 degrees,  Thickness=  0.1250E-03 units )";
const std::string kPly2 = "   Ply  2:  ( Theta=-45.00 degrees,  Thickness=  0.2500E-03 units )";
const std::string kPly3 = "   Ply  3:  ( Theta= 90.00 degrees,  Thickness=  0.3750E-03 units )";

TEST(ReportPlyPage, ValueRowsAsTyped) {
  // The helper that builds the expected rows, pinned by hand on ply 1.
  EXPECT_EQ(value_rows("  Strains:", 1, 1e-6f),
            (Lines{"             0.1110E-03    0.1120E-03   -0.1130E-03    0.1140E-03    0.1150E-03",
                   "  Strains:   0.1210E-03    0.1220E-03   -0.1230E-03    0.1240E-03    0.1250E-03",
                   "             0.1310E-03    0.1320E-03   -0.1330E-03    0.1340E-03"}));
  // Index 1 is the second component, the row that carries the label: 221 * 1e3 = 0.2210E+06.
  EXPECT_EQ(value_rows(" Stresses:", 2, 1e3f)[1],
            " Stresses:   0.2210E+06    0.2220E+06   -0.2230E+06    0.2240E+06    0.2250E+06");
}

// Every ply is listed, for a symmetric laminate too: its lower half is not a
// mirror of the upper one under bending.
TEST(ReportPlyPage, FileListsEveryPlyOfASymmetricLaminate) {
  for (char symmetric : {'Y', 'N'}) {
    auto s = ply_state(3, symmetric);
    // Two empty records stand before each ply and none after the last, so the file ends with a
    // shear row.
    EXPECT_EQ(file_page(WRST12, *s),
              file_records(records({empty(3), {pad(" Below are the laminae stresses and strains", 50)},
                                  kPlyHeading, empty(2), ply_block(kPly1, 1), empty(2),
                                  ply_block(kPly2, 2), empty(2), ply_block(kPly3, 3)})))
        << "ANSSYM=" << symmetric;
  }
}

// The first ply shares its screen page with the heading; every later ply has
// a page of its own, 8 empty lines above, 9 below, and its pause.
TEST(ReportPlyPage, ScreenShowsOnePlyPerPage) {
  auto s = ply_state(3, 'Y');
  // Three typed lines, one for the pause after each ply.
  EXPECT_EQ(screen_page(SHST12, *s, "\n\n\n"),
            console_bytes(records({empty(1), {pad(" Below are the laminae stresses and strains", 50)},
                                   kPlyHeading, empty(2), ply_block(kPly1, 1), empty(2), {kPause},
                                   empty(8), ply_block(kPly2, 2), empty(9), {kPause}, empty(8),
                                   ply_block(kPly3, 3), empty(9), {kPause}})));
}

TEST(ReportPlyPage, NoPliesGivesTheHeadingAndNoPause) {
  auto s = ply_state(0, 'Y');
  // With no typed line, a pause would fail the test. The two empty records seen before the first
  // ply are absent too, so they belong to the ply and not to the heading.
  EXPECT_EQ(screen_page(SHST12, *s, ""),
            console_bytes(records({empty(1), {pad(" Below are the laminae stresses and strains", 50)},
                                   kPlyHeading})));
}

// Ply header 67 columns with the colon in column 10 for one- and two-digit
// ply numbers; column headings 80; value rows 79, shear rows 65.
TEST(ReportPlyPage, FileColumns) {
  auto s = ply_state(12, 'N');
  const std::string bytes = file_page(WRST12, *s);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  // Eight heading records (three empty, five texts), then 15 per ply: two empty and the 13 of
  // ply_block(). This has to be an ASSERT, because the indexing below would run past the end of a
  // shorter list.
  ASSERT_EQ(lines.size(), 8u + 12u * 15u);
  EXPECT_EQ(lines.back(), value_rows(" Stresses:", 12, 1e3f)[2]);
  for (int k = 1; k <= 12; ++k) {
    // Ply 12 starts at 8 + 11 * 15 = 173, and its block[14] is record 187, the last. Within a
    // block, 2 is the header, 4 the column headings, 6 to 8 the strain rows and 14 the stress
    // shear row.
    const auto block = lines.begin() + 8 + (k - 1) * 15;
    const std::string& header = block[2];
    SCOPED_TRACE(header);
    EXPECT_EQ(header.size(), 67u);
    EXPECT_EQ(header[9], ':');
    EXPECT_EQ(header.substr(0, 9), k < 10 ? "   Ply  " + std::to_string(k) : "   Ply " + std::to_string(k));
    EXPECT_EQ(block[4].size(), 80u);
    EXPECT_EQ(block[6].size(), 79u);
    EXPECT_EQ(block[7].size(), 79u);
    EXPECT_EQ(block[8].size(), 65u);
    EXPECT_EQ(block[14].size(), 65u);
  }
}

}  // namespace
}  // namespace torvisk
