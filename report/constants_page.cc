// The engineering constants page. The constants are printed for a laminate
// declared symmetric only; the answer alone decides, not the layup.
#include "record/record_io.h"
#include "report/report.h"

namespace torvisk {
namespace {

/// The label and unit text of each constant, ENGC(1) .. ENGC(8). The moduli
/// are labelled " Pa" whatever units the material data were given in.
struct ConstantLine {
  const char* label;
  const char* unit;
};
constexpr ConstantLine kConstants[8] = {
    {"           EsubX=", " Pa"}, {"           EsubY=", " Pa"}, {"          GsubXY=", " Pa"},
    {"         NUsubXY=", "   "}, {"         NUsubYX=", "   "}, {"          EflexX=", " Pa"},
    {"          EflexY=", " Pa"}, {"           Gflex=", " Pa"},
};

/// The value line of ENGC(element); the format carries the empty records
/// around it, which differ between the file and the screen.
void constant_line(Unit unit, const char* format, const AnalysisState& s, int element) {
  const ConstantLine& line = kConstants[element - 1];
  write(unit, format, {Text{line.label}, s.ENGC(element), Text{line.unit}});
}

constexpr const char* kValueLine = "(A18,E12.5,A3)";

void in_plane_note(Unit unit) {
  write(unit, "(A45,A26,/)", {" (Note that these are only valid for balanced", " and symmetric laminates.)"});
}

void file_constants(const AnalysisState& s) {
  write(file, "(/,A48,A6)", {" These are the engineering constants for the lam", "inate."});
  in_plane_note(file);
  write(file, "(A45,A18)", {" Below are the in-plane engineering constants", " for the laminate:"});
  constant_line(file, "(/,A18,E12.5,A3)", s, 1);
  for (int element = 2; element <= 4; ++element) constant_line(file, kValueLine, s, element);
  constant_line(file, "(A18,E12.5,A3,/)", s, 5);
  write(file, "(A39,A28)", {" Below are the out-of-plane engineering", " constants for the laminate:"});
  constant_line(file, "(/,A18,E12.5,A3)", s, 6);
  constant_line(file, kValueLine, s, 7);
  constant_line(file, "(A18,E12.5,A3,/)", s, 8);
}

void screen_constants(const AnalysisState& s) {
  write(console, "(/,/,A45,A22,/)", {" Below are the in-plane engineering constants", " for the laminate:"});
  for (int element = 1; element <= 5; ++element) constant_line(console, kValueLine, s, element);
  write(console, "(/,/,A45,A22,/)", {" Below are the out-of-plane engineering const", "ants for the laminate:"});
  for (int element = 6; element <= 8; ++element) constant_line(console, kValueLine, s, element);
  write(console, "(/,/,/,/)", {});
}

}  // namespace

void WRITENG(const AnalysisState& s) {
  const Procedure here("WRITENG");
  if (is_no(s, s.ANSSYM)) {
    write(file, "(/,A48,A6)", {" No engineering constants.  Laminate not symmetr", "ic."});
    return;
  }
  file_constants(s);
}

void SHOWENG(AnalysisState& s) {
  const Procedure here("SHOWENG");
  if (is_no(s, s.ANSSYM)) {
    write(console, "(/,/,A48,A18)", {" No engineering constants.  Laminate not symmetr", "ic."});
    return;  // no question and no pause: the next page follows directly
  }
  write(console, "(/,/,A48,A18)", {" Would you like to see the engineering constants", " for the laminate?"});
  in_plane_note(console);
  read(console, "(A1)", {&s.ANSMORE});
  if (is_no(s, s.ANSMORE)) return;
  screen_constants(s);
  pause();
}

}  // namespace torvisk
