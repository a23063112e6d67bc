// The partitioned inverse of the laminate stiffness [[A, B], [B, D]]:
//   eps0 = A' N + B' M,  kappa = C' N + D' M,
// from 3-by-3 operations alone, the 6-by-6 matrix never being formed.
// A singular [A] or [D*] (plies of zero thickness, zero moduli) has no
// compliance: all four blocks become NaN, so every strain, stress and
// constant derived from them shows as NaN instead of a made-up value.
#include <algorithm>
#include <cassert>
#include <limits>

#include "analysis/analysis.h"
#include "analysis/matrix3.h"

namespace torvisk {

void MATINV(AnalysisState& s) {
  const int n = s.ITHREE;
  Matrix3 ASTR, BSTR, CSTR, DSTR;  // A* = A^-1, B* = -A^-1 B, C* = B A^-1, D* = D - B A^-1 B
  Matrix3 t1, t2, t3, t4;
  const bool a_regular = inverse_found(s.AMAT.data(), ASTR.data());
  MMULT(ASTR.data(), s.BMAT.data(), n, n, n, t1.data());
  MSCALE(t1.data(), n, n, -1.0f, BSTR.data());
  MMULT(s.BMAT.data(), ASTR.data(), n, n, n, CSTR.data());
  MMULT(s.BMAT.data(), BSTR.data(), n, n, n, t2.data());
  MADD(s.DMAT.data(), t2.data(), n, n, DSTR.data());
  const bool d_star_regular = inverse_found(DSTR.data(), s.DPRM.data());
  MMULT(s.DPRM.data(), CSTR.data(), n, n, n, t3.data());
  MMULT(BSTR.data(), t3.data(), n, n, n, t4.data());
  MSUBT(ASTR.data(), t4.data(), n, n, s.APRM.data());   // A* - B* D' C*
  MMULT(BSTR.data(), s.DPRM.data(), n, n, n, s.BPRM.data());  // B* D'
  // Stored as computed: C' is not replaced by the transpose of B', so with
  // B = 0 its zeros carry the sign of -1 * +0.
  MSCALE(t3.data(), n, n, -1.0f, s.CPRM.data());  // -D' C*
  if (a_regular && d_star_regular) return;
  const float none = std::numeric_limits<float>::quiet_NaN();
  for (Matrix3* block : {&s.APRM, &s.BPRM, &s.CPRM, &s.DPRM}) std::fill(block->v, block->v + 9, none);
}

}  // namespace torvisk
