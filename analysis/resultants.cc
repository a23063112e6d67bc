// Environmental load resultants: every ply wants to expand freely by its
// thermal strain alpha dT and its swelling strain beta M; the stress [Q] gives
// that free strain, rotated into x-y and integrated through the thickness,
// makes NENV (times h1) and MENV (times h2). A rotated stress (s1, s2, 0) is
// sx = P + R cos 2t, sy = P - R cos 2t, txy = R sin 2t with the half-sum P and
// half-difference R, so the factors ZFAC of the stiffness step serve here.
#include "analysis/analysis.h"

namespace torvisk {

void CAENLD(AnalysisState& s) {
  // Work values of this step only.
  Array1<float, kMaxPlies> MFRAC;     // moisture content of the ply as a fraction
  Array2<float, kMaxPlies, 2> ETH;    // free thermal strain (1, 2)
  Array2<float, kMaxPlies, 2> EMO;    // free swelling strain (1, 2)
  Array1<float, kMaxPlies> PEXP;      // (S12EX(k,1) + S12EX(k,2)) / 2
  Array1<float, kMaxPlies> REXP;      // (S12EX(k,1) - S12EX(k,2)) / 2

  for (int k = 1; k <= s.NPLY; ++k)
    MFRAC(k) = is_core_ply(s, k) ? 0.0f : s.MOIST(s.MATNO(k)) / 100.0f;

  const float delta_t = s.TSERV - s.TCURE;  // service minus cure
  for (int k = 1; k <= s.NPLY; ++k) {
    if (is_core_ply(s, k)) {
      // The core takes no part, whatever moisture its material was given.
      PEXP(k) = REXP(k) = 0.0f;
      for (int c = 1; c <= 2; ++c)
        ETH(k, c) = EMO(k, c) = s.E12EX(k, c) = s.S12EX(k, c) = 0.0f;
      continue;
    }
    const int m = s.MATNO(k);
    ETH(k, 1) = delta_t * s.MATPROP(m, ALF1);
    ETH(k, 2) = s.MATPROP(m, ALF2) * delta_t;
    EMO(k, 1) = s.MATPROP(m, BET1) * MFRAC(k);
    EMO(k, 2) = s.MATPROP(m, BET2) * MFRAC(k);
    s.E12EX(k, 1) = ETH(k, 1) + EMO(k, 1);
    s.E12EX(k, 2) = ETH(k, 2) + EMO(k, 2);
    FORMQ(s, m);
    const Matrix3& q = s.QMAT;
    s.S12EX(k, 1) = q(1, 1) * s.E12EX(k, 1) + q(1, 2) * s.E12EX(k, 2);
    s.S12EX(k, 2) = q(2, 1) * s.E12EX(k, 1) + q(2, 2) * s.E12EX(k, 2);
    PEXP(k) = (s.S12EX(k, 2) + s.S12EX(k, 1)) / 2.0f;
    REXP(k) = (s.S12EX(k, 1) - s.S12EX(k, 2)) / 2.0f;
  }

  for (int c = 1; c <= 3; ++c) s.NENV(c) = s.MENV(c) = 0.0f;
  for (int k = 1; k <= s.NPLY; ++k) {
    const float p = PEXP(k), r = REXP(k);
    s.NENV(1) = s.NENV(1) + (p * s.ZFAC(k, 1, 1) + r * s.ZFAC(k, 2, 1));
    s.NENV(2) = s.NENV(2) + (p * s.ZFAC(k, 1, 1) - r * s.ZFAC(k, 2, 1));
    s.NENV(3) = s.NENV(3) + r * s.ZFAC(k, 4, 1);
    s.MENV(1) = s.MENV(1) + (p * s.ZFAC(k, 1, 2) + r * s.ZFAC(k, 2, 2));
    s.MENV(2) = s.MENV(2) + (p * s.ZFAC(k, 1, 2) - r * s.ZFAC(k, 2, 2));
    s.MENV(3) = s.MENV(3) + r * s.ZFAC(k, 4, 2);
  }
}

}  // namespace torvisk
