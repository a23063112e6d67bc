#include "driver/program.h"

#include <cstdio>
#include <memory>

#include "analysis/analysis.h"
#include "record/record_io.h"
#include "laminate/laminate.h"
#include "loading/loading.h"
#include "report/report.h"

namespace torvisk {

void INTRO(const AnalysisState&) {
  const Procedure here("INTRO");
  write(console, "(/,/,A54)", {" "});
  write(console, "(A54)", {"     "});
  write(console, "(/,A54)", {" This program is designed to calculate stresses"});
  write(console, "(A54)", {" and strains in a laminated plate consisting of up to"});
  write(console, "(A54)", {" 50 specially-orthotropic, fiber-reinforced plies."});
  write(console, "(A54)", {" The laminate may contain up to 9 different materials"});
  write(console, "(A54)", {" as well as a nonstructural core layer, and may be"});
  write(console, "(A54)", {" nonsymmetric.  Standard laminate theory is used."});
  write(console, "(/,/,A54)", {" ** Note that any data input must be in proper form.**"});
  write(console, "(A54)", {" ** The number of plies and materials must be input **"});
  write(console, "(A54)", {" ** as an integer, while thicknesses, orientations, **"});
  write(console, "(A54)", {" ** and loads must have a decimal point. Be sure to **"});
  write(console, "(A54)", {" ** restrict units to mks or in-lbs (but not both!).**"});
}

bool KEEPON(AnalysisState& s) {
  const Procedure here("KEEPON");
  write(console, "(/,A34)", {" Do you wish to continue? (Y or N)"});
  read(console, "(A1)", {&s.ANSMORE});
  return !is_no(s, s.ANSMORE);
}

void MAIN(AnalysisState& s) {
  INTRO(s);
  if (!KEEPON(s)) return;
  // Laminate definition, once per run.
  LAMQUIZ(s);
  LAMREAD(s);
  VERILAM(s);
  LAMWRIT(s);
  if (!KEEPON(s)) return;
  for (;;) {
    // A load case: loading, analysis and report on the unchanged laminate.
    LODQUIZ(s);
    LODREAD(s);
    VERILOD(s);
    LODWRIT(s);
    if (!KEEPON(s)) return;
    analyse_load_case(s);
    OUTPUT(s);
    write(console, "(/,/,/,A51,/)", {" Do you wish to consider additional load cases?"});
    read(console, "(A1)", {&s.ANSMORE});
    if (is_no(s, s.ANSMORE)) return;
  }
}

int run_session() {
  install_interrupt_handler();
  // The state is large and lives for the whole run; value-initialised, every
  // number starts as 0 and every character as a zero byte, the constants
  // apart.
  auto state = std::make_unique<AnalysisState>();
  try {
    const Procedure here("_MAIN");
    MAIN(*state);
    // The normal end is a return: a first exception would cost the run more
    // than the rest of its end.
    finish();
    return 0;
  } catch (const RecordError& error) {
    close_all();
    const std::string report = fatal_report(error);
    std::fwrite(report.data(), 1, report.size(), stderr);
    std::fflush(stderr);
    return 4;
  }
}

}  // namespace torvisk
