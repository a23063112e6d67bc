// The steps of classical laminate theory that analyse() runs in order, open to
// the tests and to the failure analysis, which rebuilds the laminate as plies
// fail. z is measured from the mid-plane, positive toward ply 1.
#pragma once

#include <vector>

#include "mechanics/mechanics.h"

namespace torvisk::mech {

/// Reduced stiffness [Q] of a ply material in its 1-2 axes (plane stress).
Mat3 reduced_stiffness(const Material& m);

/// [T] of a ply at theta degrees: stresses (and tensor strains) from x-y into 1-2.
Mat3 stress_rotation(double theta_degrees);

/// Engineering strains from x-y into 1-2: R T R^-1, which is T^-T.
Mat3 strain_rotation(double theta_degrees);

/// True when the plies read the same from the bottom as from the top: the
/// same thickness, and the same angle and material or both core, ply k and
/// ply n+1-k (a symmetric laminate has [B] = 0).
bool is_symmetric(const Laminate& laminate);

/// The face coordinates z[0] = h/2 (top of ply 1) ... z[n] = -h/2 (bottom of ply n).
std::vector<double> ply_faces(const Laminate& laminate);

/// One ply as the integrals through the thickness see it, for one load case.
struct PlySection {
  Mat3 Q = Mat3::Zero(), Qbar = Mat3::Zero();  // zero for the core and for a failed ply
  Mat3 T = Mat3::Identity();                   // stresses x-y -> 1-2
  Mat3 Te = Mat3::Identity();                  // engineering strains x-y -> 1-2
  Vec3 thermal_12 = Vec3::Zero(), moisture_12 = Vec3::Zero();  // free strains, (1, 2, 0)
  Vec3 expansional_xy = Vec3::Zero();          // thermal + moisture rotated into x-y
  // Qbar times each free strain in x-y: the stress its full restraint would carry.
  Vec3 thermal_stress_xy = Vec3::Zero(), moisture_stress_xy = Vec3::Zero();
  double z_top = 0, z_bottom = 0;
  bool carries = false;                        // a structural ply that has not failed
};

/// Every ply of a laminate under one load case's environment.
std::vector<PlySection> ply_sections(const Laminate& laminate, const LoadCase& load,
                                     const std::vector<double>& z);

/// A failed ply loses its whole [Q]: like the core, it carries nothing and
/// restrains nothing.
void discount(PlySection& ply);

/// A ply failed in a matrix or shear mode keeps its fibres: its E2, G12 and
/// nu12 (of material m) times the retention, E1, alpha and beta as they were.
void degrade(PlySection& ply, const Material& m, double retention);

/// [A], [B], [D] of classical laminate theory.
Stiffness stiffness(const std::vector<PlySection>& plies);

/// [A'], [B'], [C'], [D'], the full inverse of [[A, B], [B, D]]; throws SingularLaminate when a pivot
/// of the matrix, with z scaled by h/2, falls below 1e-12 of its largest entry.
Compliance compliance(const Stiffness& s, double thickness);

/// In-plane and flexural engineering constants from the full inverse.
Constants engineering_constants(const Stiffness& s, const Compliance& c, double thickness);

/// Resultants of the stresses that restrained free expansion would carry.
Resultants environmental_resultants(const std::vector<PlySection>& plies);

/// Mid-plane strains and curvatures of one part of the loading.
struct Midplane {
  Vec3 strain = Vec3::Zero(), curvature = Vec3::Zero();
  Vec3 at(double z) const { return strain + z * curvature; }
};
Midplane midplane(const Compliance& c, const Vec3& N, const Vec3& M);

/// Components of the strains and of the curvatures times h/2 below 1e-9 of the
/// largest of the six are round-off (a symmetric laminate's mid-plane strain
/// under moments alone) and count as zero.
Midplane without_roundoff(const Midplane& m, double thickness);

/// The face of a ply at z: the five-way split in both axes, written into `face`.
void fill_face_state(FaceState& face, const PlySection& ply, double z,
                     const Midplane& mechanical, const Midplane& environmental);

}  // namespace torvisk::mech
