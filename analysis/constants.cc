// Effective laminate moduli from the compliances: in-plane from [A'] over the
// thickness HTOT, flexural from [D'] over HTOT^3 / 12.
#include "analysis/analysis.h"

namespace torvisk {

void CALCENG(AnalysisState& s) {
  const Matrix3& a = s.APRM;
  const Matrix3& d = s.DPRM;
  s.ENGC(1) = 1.0f / (a(1, 1) * s.HTOT);  // EsubX
  s.ENGC(2) = 1.0f / (a(2, 2) * s.HTOT);  // EsubY
  s.ENGC(3) = 1.0f / (a(3, 3) * s.HTOT);  // GsubXY
  // Each Poisson ratio divides by the compliance of its own loading
  // direction: a 0-degree ply then reports its major ratio NU12 as NUsubXY.
  s.ENGC(4) = -a(1, 2) / a(1, 1);  // NUsubXY
  s.ENGC(5) = -a(2, 1) / a(2, 2);  // NUsubYX
  const float h3 = s.HTOT * s.HTOT * s.HTOT / 12.0f;
  s.ENGC(6) = 1.0f / (h3 * d(1, 1));  // EflexX
  s.ENGC(7) = 1.0f / (d(2, 2) * h3);  // EflexY
  s.ENGC(8) = 1.0f / (d(3, 3) * h3);  // Gflex
}

}  // namespace torvisk
