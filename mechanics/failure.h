// Failure of a ply face under every criterion, and of the laminate ply by ply.
//
// A face's state is a residual part (the restrained thermal and moisture
// expansion), held fixed, and a mechanical part that the load factor lambda
// scales: sigma(lambda) = sigma_res + lambda sigma_mech. For each criterion:
//   FI  its left-hand side at lambda = 1 (1 means failure),
//   SR  the factor on the whole state, residual included, that brings it to failure,
//   LF  the first lambda >= 0 at which FI reaches 1 (0 when the residual state
//       alone has failed the face; none when no positive lambda does).
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "mechanics/laminate.h"
#include "mechanics/mechanics.h"

namespace torvisk::mech {

/// A face's stresses and stress-producing strains in the ply's 1-2 axes.
struct FaceLoad {
  Vec3 stress_residual = Vec3::Zero(), stress_mechanical = Vec3::Zero();
  Vec3 strain_residual = Vec3::Zero(), strain_mechanical = Vec3::Zero();
};

/// The face of a ply at z as the failure criteria see it.
FaceLoad face_load(const PlySection& ply, double z, const Midplane& mechanical,
                   const Midplane& environmental);

/// f(sigma) = sigma.H.sigma + g.sigma on the ply axes, H symmetric with no
/// coupling of tau12 to the normal stresses: every quadratic criterion, or
/// one piece of it where the signs of sigma1 and sigma2 stay put.
struct Quadratic {
  double h11 = 0, h12 = 0, h22 = 0, h66 = 0, g1 = 0, g2 = 0;
};

/// Puck's constants of one material in plane stress (S = R12, Yt = R2(+),
/// Yc = R2(-)), worked out once.
struct PuckForm {
  double Xt = 0, Xc = 0, Yt = 0, Yc = 0, S = 0;
  double p_plus = 0, p_minus = 0;  // p12(+), p12(-)
  double R_A = 0;       // R22A, the action plane's resistance to transverse shear
  double p_22 = 0;      // p22(-) = p12(-) R22A / S
  double tau21c = 0;    // S sqrt(1 + 2 p22(-)): the shear at the boundary of modes B and C
  double slope_bc = 0;  // R22A / tau21c: mode B while |sigma2| <= |tau12| slope_bc
  double mode_a = 0;    // 1 - p12(+) Yt / S
  double mode_c = 0;    // 2 (1 + p22(-)) S
};

/// One material's strengths as the criteria use them, their squares and
/// reciprocals worked out once per material rather than at every face.
struct CriterionForms {
  Strengths strengths;
  Quadratic tsai_hill[2][2];  // [sigma1 >= 0][sigma2 >= 0]
  Quadratic tsai_wu, hoffman;
  Quadratic hashin_fibre[2], hashin_matrix[2];  // [the family's stress >= 0]
  PuckForm puck;
};

/// The forms of a material's (resolved) strengths.
CriterionForms criterion_forms(const Strengths& s);

/// Puck's stress exposure fE = max(fE,FF, fE,IFF) at a state, with the IFF
/// term's mode and fracture angle.
double puck_exposure(const PuckForm& p, const Vec3& stress, PuckFracture* fracture = nullptr);

/// The same load from a face the analysis has filled on the same mid-plane state.
FaceLoad face_load(const FaceState& face);

/// The criterion's index at one state (stresses and stress-producing strains,
/// 1-2 axes). For the tests: the analysis evaluates whole load paths.
double failure_index(Criterion c, const Vec3& stress, const Vec3& strain, const Strengths& s);

/// FI, SR, LF and mode of one criterion at a face. For the tests, as the next:
/// the analysis works the forms out once per material.
CriterionResult evaluate(Criterion c, const FaceLoad& load, const Strengths& s);

/// Every criterion at a face, indexed by Criterion.
FaceFailure evaluate(const FaceLoad& load, const Strengths& s);

/// The same from forms worked out beforehand: what the face loops call.
CriterionResult evaluate(Criterion c, const FaceLoad& load, const CriterionForms& forms);
FaceFailure evaluate(const FaceLoad& load, const CriterionForms& forms);

/// Only LF and, where there is one, its mode, as evaluate() finds them; FI and
/// SR are left at 0. What last-ply failure asks at each step.
CriterionResult load_factor(Criterion c, const FaceLoad& load, const CriterionForms& forms);

/// The material's strengths with unset (zero) ultimate strains taken as
/// strength / modulus and an unset ST as Yc / 2: the one place these
/// defaults are made (the case readers call it too, so outputs show them).
Strengths resolved_strengths(const Material& m);

/// The same for strengths `s` of a ply with the moduli of `m`.
Strengths resolved_strengths(const Material& m, Strengths s);

/// First-ply failure of every criterion, indexed by Criterion, in one sweep of
/// the faces: the smallest LF over the top and bottom faces of every ply that
/// has failure results; faces within a relative 1e-9 of it are ties, the first
/// in the order ply 1 top, ply 1 bottom, ply 2 top, ... reported.
std::array<FirstPlyFailure, kCriteria> first_ply_failures(const std::vector<PlyResponse>& plies);

/// Last-ply failure: the plies with the smallest LF fail, the laminate and its
/// residual stresses are rebuilt on what remains, until every ply has failed,
/// none fails at any factor, or the rest is singular. The total discount takes
/// a failed ply's whole [Q]; by mode (options.discount) a matrix or shear
/// failure degrades the ply (E2, G12, nu12 times options.matrix_retention),
/// judged from then on by its fibres alone, and a fibre failure removes it;
/// a step factor above 1e6 times the first step's (round-off) ends it too.
/// Throws std::invalid_argument when a structural ply's material has no strengths.
/// For the tests and the benchmark: the analysis runs every criterion at once.
LastPlyFailure last_ply_failure(Criterion c, const Laminate& laminate, const LoadCase& load,
                                const Options& options = {});

/// Each material's forms from its resolved strengths, for the materials that
/// structural plies use (none for the others, nor for a material without strengths).
std::vector<std::optional<CriterionForms>> material_forms(const Laminate& laminate);

/// The same discount from the load case's ply_sections() and material_forms(),
/// so that one analysis prepares them once for every criterion; `first`, the
/// analysis's own faces of the whole laminate, when given, is the first step's
/// evaluation.
LastPlyFailure last_ply_failure(Criterion c, const Laminate& laminate, const LoadCase& load,
                                const std::vector<PlySection>& sections,
                                const std::vector<std::optional<CriterionForms>>& forms,
                                const Options& options = {},
                                const std::vector<PlyResponse>* first = nullptr);

/// Every criterion's last-ply failure at once, indexed by Criterion: criteria
/// that have failed the same plies share each rebuilt laminate.
std::array<LastPlyFailure, kCriteria> last_ply_failures(
    const Laminate& laminate, const LoadCase& load, const std::vector<PlySection>& sections,
    const std::vector<std::optional<CriterionForms>>& forms, const Options& options = {},
    const std::vector<PlyResponse>* first = nullptr);

}  // namespace torvisk::mech
