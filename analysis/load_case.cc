#include "analysis/analysis.h"

namespace torvisk {

void analyse_load_case(AnalysisState& s) {
  USUBN(s);
  HSUMS(s);
  CALCMAT(s);
  ZEROMAT(s);
  MATINV(s);
  CALCENG(s);
  CAENLD(s);
  CASTXY(s);
  CAST12(s);
}

}  // namespace torvisk
