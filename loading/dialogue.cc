// The loading dialogue: LODQUIZ and its two companions RDMELD and RDENLD.
#include "record/record_io.h"
#include "loading/loading.h"

namespace torvisk {

void LODQUIZ(AnalysisState& s) {
  const Procedure here("LODQUIZ");
  write(console, "(/,A53)", {" Has the loading configuration been stored in a"});
  write(console, "(A53,/)", {" TORVISK-generated ASCII datafile?"});
  read(console, "(A1)", {&s.ANSFILE});
  if (!is_no(s, s.ANSFILE)) return;  // LODREAD reads the file

  write(console, "(/,A53)", {"   ** Answer the questions below to record the   **"});
  write(console, "(A53,/)", {"   ** loading configuration.                     **"});
  // No strains are ever typed: a typed load case is analysed from its loads.
  s.ANSSTRN = 'N';
  write(console, "(/,A53,/)", {" Do you wish to consider mechanical loads?"});
  read(console, "(A1)", {&s.ANSLOAD});
  if (is_no(s, s.ANSLOAD)) {
    // Loads of an earlier load case must not carry over into this one.
    for (int i = 1; i <= 3; ++i) {
      s.NMECH(i) = 0.0f;
      s.MMECH(i) = 0.0f;
    }
  } else {
    RDMELD(s);
  }
  RDENLD(s);
}

// No echo here, unlike the temperature and moisture questions: the loading
// display shows the loads right after the dialogue.
void RDMELD(AnalysisState& s) {
  const Procedure here("RDMELD");
  write(console, "(/,A52)", {" What is the applied load in the x-direction?"});
  write(console, "(A52,/)", {" (i.e. P-x, load per unit length)"});
  read(console, "(G20.10)", {&s.NMECH(1)});
  write(console, "(/,A52)", {" What is the applied load in the y-direction?"});
  write(console, "(A52,/)", {" (i.e. P-y, load per unit length)"});
  read(console, "(G20.10)", {&s.NMECH(2)});
  write(console, "(/,A52,/)", {" What is the applied shear, P-xy (per unit length) ?"});
  read(console, "(G20.10)", {&s.NMECH(3)});
  write(console, "(/,A52)", {" What is the applied bending moment Mxx ?"});
  write(console, "(A52,/)", {" (per unit length)"});
  read(console, "(G20.10)", {&s.MMECH(1)});
  write(console, "(/,A52)", {" What is the applied bending moment Myy ?"});
  write(console, "(A52,/)", {" (per unit length)"});
  read(console, "(G20.10)", {&s.MMECH(2)});
  write(console, "(/,A52)", {" What is the applied twisting moment Mxy ?"});
  write(console, "(A52,/)", {" (per unit length)"});
  read(console, "(G20.10)", {&s.MMECH(3)});
}

void RDENLD(AnalysisState& s) {
  const Procedure here("RDENLD");
  write(console, "(/,A51,/)", {" What will be the service temperature (Celsius) ?"});
  read(console, "(G20.10)", {&s.TSERV});
  write(console, "(/,A36,E10.4,A9)", {" The ambient service temperature is", s.TSERV, " degrees."});
  write(console, "(/,A51,/)", {" What was the cure temperature of the laminate?"});
  read(console, "(G20.10)", {&s.TCURE});
  write(console, "(/,A36,E10.4,A9)", {" The composite cure temperature was", s.TCURE, " degrees."});

  // The core material takes up no moisture and is never asked; a material not
  // asked keeps the moisture content it had.
  const int ply_materials = npmat(s);
  if (ply_materials >= 2) {
    for (int m = 1; m <= ply_materials; ++m) {
      write(console, "(/,A51)", {" What will be the final moisture concentration (in"});
      write(console, "(A30,I1,A1,/)", {" percent) for material number", m, "?"});
      read(console, "(G20.10)", {&s.MOIST(m)});
      write(console, "(A34,I1,A4,F7.2,A2)",
            {" The moisture content of material", m, " is", s.MOIST(m), "%."});
    }
  } else {
    write(console, "(/,A51)", {" What will be the final moisture concentration (in"});
    write(console, "(A28,/)", {" percent) for the laminate ?"});
    read(console, "(G20.10)", {&s.MOIST(1)});
    write(console, "(/,A25,F7.2,A2)", {" The moisture content is", s.MOIST(1), "%."});
  }
}

}  // namespace torvisk
