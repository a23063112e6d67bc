// The loading verification display: the load case as the analysis will take it.
#include "record/record_io.h"
#include "loading/loading.h"

namespace torvisk {

// Loads and moments stand as two column vectors side by side, labelled on
// their middle line; no pause, the save and continue questions follow.
void VERILOD(const AnalysisState& s) {
  const Procedure here("VERILOD");
  write(console, "(/,/,A23,/)", {" Loading configuration:"});
  write(console, "(A15,A1,A14,A1)", {" Strain input?", s.ANSSTRN, "  Load input?", s.ANSLOAD});
  write(console, "(/,/,A23,/)", {" Mechanical Loading:"});
  write(console, "(A8,E10.3,A12,E10.3)", {"", s.NMECH(1), "", s.MMECH(1)});
  write(console, "(A8,E10.3,A12,E10.3)", {"  [N] =", s.NMECH(2), "      [M] =", s.MMECH(2)});
  write(console, "(A8,E10.3,A12,E10.3)", {"", s.NMECH(3), "", s.MMECH(3)});
  write(console, "(/,/,A23,/)", {" Environmental Loading:"});
  write(console, "(A17,F7.2,A16,F7.2)",
        {"    T(service) =", s.TSERV, "      T(cure) =", s.TCURE});
  const int ply_materials = npmat(s);
  write(console, "(A26,I3)", {"    Number of Materials =", ply_materials});
  for (int m = 1; m <= ply_materials; ++m) {
    write(console, "(A14,I3,A28,F7.2,A12)",
          {"    Material #", m, ":  Equil. Moisture Content =", s.MOIST(m), " % by weight"});
  }
}

}  // namespace torvisk
