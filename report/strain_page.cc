// The laminate strain page: mid-plane strains and curvatures in the load
// directions, total = environmental + mechanical. The page only prints the
// three vectors of each kind; the sums are the analysis's.
#include "record/record_io.h"
#include "report/report.h"

namespace torvisk {
namespace {

constexpr const char* kValueLine = "(A10,E12.4,A4,E12.4,A4,E12.4)";

void value_line(Unit unit, const char* label, const Vector3& total, const Vector3& environ,
                const Vector3& mechanical, int c) {
  write(unit, kValueLine, {Text{label}, total(c), "  =", environ(c), "  +", mechanical(c)});
}

/// The equations, shared by the file page and its screen twin.
void strain_rows(Unit unit, const AnalysisState& s) {
  write(unit, "(/,A41,A17,/)", {"            Eps0(Total) = Eps0(Environ) +", " Eps0(Mechanical)"});
  value_line(unit, " Eps0,x:", s.EPS0, s.EPS0EN, s.EPS0MC, 1);
  value_line(unit, " Eps0,y:", s.EPS0, s.EPS0EN, s.EPS0MC, 2);
  value_line(unit, " Eps0,xy:", s.EPS0, s.EPS0EN, s.EPS0MC, 3);
  write(unit, "(/,A41,A17,/)", {"            Curv(Total) = Curv(Environ) +", " Curv(Mechanical)"});
  value_line(unit, " Curv,x:", s.CURV, s.CURVEN, s.CURVMC, 1);
  value_line(unit, " Curv,y:", s.CURV, s.CURVEN, s.CURVMC, 2);
  value_line(unit, " Curv,xy:", s.CURV, s.CURVEN, s.CURVMC, 3);
}

}  // namespace

void WRSTXY(const AnalysisState& s) {
  const Procedure here("WRSTXY");
  write(file, "(/,A50,A2)", {" The in-plane strains and curvatures in the lamina", "te"});
  write(file, "(A50,A2)", {" in the load-normal (x-y) directions are as follow", "s:"});
  write(file, "(A50,A2)", {" (Environmental strains are a result of moisture"});
  write(file, "(A50,A2)", {" uptake and thermal expansion/contraction.)"});
  strain_rows(file, s);
}

void SHSTXY(const AnalysisState& s) {
  const Procedure here("SHSTXY");
  write(console, "(/,/,/,/)", {});
  write(console, "(/,/,/,/)", {});
  write(console, "(/,A52)", {" The in-plane strains and curvatures in the laminate"});
  write(console, "(A52)", {" in the load-normal (x-y) directions are as follows:"});
  write(console, "(A52)", {" (Environmental strains are a result of moisture"});
  write(console, "(A52,/)", {" uptake and thermal expansion/contraction.)"});
  strain_rows(console, s);
  write(console, "(/,/,/,/)", {});
  pause();
}

}  // namespace torvisk
