// analysis/ is the session's single-precision chain: every value a float,
// every intermediate stored as a float, in the order written (no fused
// multiply-add), so the session's screens and files stay as they are. The
// command line's double-precision body is mechanics/.
//
// The laminate analysis: the phase procedures the driver calls for every load
// case, strictly in this order, each reading what the earlier ones stored in
// the shared state and overwriting all the results it owns:
//
//   USUBN, HSUMS, CALCMAT, ZEROMAT, MATINV, CALCENG, CAENLD, CASTXY, CAST12
//
// None of them reads or writes a unit or allocates; none guards a divisor:
// a zero modulus, a laminate of only a core or a zero thickness lets IEEE
// infinities and NaNs flow on into the results (no trap is enabled).
// analyse_load_case runs them in that order: the one sequence the session,
// the tests and the benchmarks share.
#pragma once

#include "state/analysis_state.h"

namespace torvisk {

/// The analysis of one load case: the nine steps below, in their order.
void analyse_load_case(AnalysisState& s);

/// Fills QMAT with the reduced stiffness [Q] of material m (1-2 axes).
void FORMQ(AnalysisState& s, int m);

/// Stiffness invariants U1..U5 of every structural material into UINV.
void USUBN(AnalysisState& s);
/// Total thickness HTOT, running thickness HCUM and ply faces ZSURF.
void HSUMS(AnalysisState& s);
/// Ply factors ZFAC and the stiffness matrices AMAT, BMAT, DMAT.
void CALCMAT(AnalysisState& s);
/// Clears the negligible entries of [A], [B], [D]; [B] of a symmetric laminate.
void ZEROMAT(AnalysisState& s);
/// Partitioned inverse APRM, BPRM, CPRM, DPRM of [[A, B], [B, D]].
void MATINV(AnalysisState& s);
/// Laminate engineering constants ENGC(1..8).
void CALCENG(AnalysisState& s);
/// Free ply strains E12EX, their stresses S12EX and the resultants NENV, MENV.
void CAENLD(AnalysisState& s);
/// Mid-plane strains and curvatures and the ply strains EXYMC, EXYEN in x-y.
void CASTXY(AnalysisState& s);
/// Ply strains and stresses in the 1-2 axes.
void CAST12(AnalysisState& s);

}  // namespace torvisk
