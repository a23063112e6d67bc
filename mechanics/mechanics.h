// mechanics/ is the command line's double-precision body (the session keeps
// its own single-precision chain in analysis/): laminate mechanics in double
// precision, value types in, a Response out.
// Conventions are the session's: plies numbered from the top, z measured from
// the mid-plane and positive toward ply 1, dT = service - cure temperature,
// swelling strain = beta * moisture percent / 100, a core ply carries nothing.
// Vectors are (x, y, xy) or (1, 2, 12) with engineering shear strain.
//
// This room uses Eigen only: no I/O, no session state.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <Eigen/Dense>

namespace torvisk::mech {

using Vec3 = Eigen::Vector3d;
using Mat3 = Eigen::Matrix3d;

/// The case's consistent unit system; the mechanics itself converts nothing.
/// SI: Pa, m, degC, N/m, N*m/m, kg/m^3; N-mm: MPa, mm, degC, N/mm, N*mm/mm,
/// t/mm^3; US: psi, in, degF, lbf/in, lbf*in/in, lb/in^3.
enum class UnitSystem { SI, N_mm, US };

/// Strengths of a ply material, positive magnitudes. An ultimate strain or ST
/// left at 0 means the default, strength / modulus and Yc / 2, which
/// resolved_strengths (failure.h) alone fills in.
struct Strengths {
  double Xt = 0, Xc = 0, Yt = 0, Yc = 0, S = 0;  // along, across the fibres; in-plane shear
  double ST = 0;                                  // transverse shear strength (Hashin)
  double e1t = 0, e1c = 0, e2t = 0, e2c = 0, g12u = 0;  // ultimate strains
  double F12_star = -0.5;                         // Tsai-Wu normalised interaction, in (-1, 1)
  double puck_p_plus = 0.30, puck_p_minus = 0.25; // Puck's inclinations p12(+), p12(-), in [0, 1]
};

struct Material {
  std::string name;
  double E1 = 0, E2 = 0, G12 = 0, nu12 = 0;
  double alpha1 = 0, alpha2 = 0;  // thermal expansion, per degree
  double beta1 = 0, beta2 = 0;    // swelling, strain per unit moisture weight fraction
  std::optional<Strengths> strengths;
  std::optional<double> density;  // mass per volume, when known
  std::string source;             // where the values come from (free text; may be empty)
};

struct Ply {
  double angle = 0;      // degrees, from x toward y
  double thickness = 0;
  int material = -1;     // index into Laminate::materials; -1 for the core
  bool core = false;     // a nonstructural core ply: no stiffness, no expansion
};

struct Laminate {
  std::vector<Material> materials;
  std::vector<Ply> plies;  // from the top (ply 1) to the bottom
  std::optional<double> core_density;  // the core's mass per volume (its plies take their material's)
};

struct LoadCase {
  std::string name;
  Vec3 N = Vec3::Zero();  // Nx, Ny, Nxy per unit length
  Vec3 M = Vec3::Zero();  // Mx, My, Mxy per unit length
  double temperature = 0;       // service
  double cure_temperature = 0;  // stress-free
  std::vector<double> moisture; // percent, one per Laminate::materials entry (missing: 0)
  double factor = 1.0;          // factor of safety, ultimate / limit: margins are LF / factor - 1
  // Resultants held fixed with the residual state, not scaled by the load
  // factor: the fixed part of an envelope's ray. Zero in a load case of a file.
  Vec3 N_fixed = Vec3::Zero(), M_fixed = Vec3::Zero();
};

/// A ply's strain or stress split as the session's ply pages split it:
/// total = mechanical + residual, residual = environmental - expansional.
struct Split {
  Vec3 total = Vec3::Zero(), mechanical = Vec3::Zero(), residual = Vec3::Zero(),
       environmental = Vec3::Zero(), expansional = Vec3::Zero();
};

enum class Face { top, middle, bottom };
constexpr std::array<Face, 3> kFaces = {Face::top, Face::middle, Face::bottom};

enum class Criterion { max_stress, max_strain, tsai_hill, tsai_wu, hoffman, hashin, puck };
constexpr int kCriteria = 7;

/// The one table of criterion names, in the order of Criterion: the key that
/// JSON, CSV, the case file and the options use, and the name people read.
/// Option checks, help text, suggestions and every writer are built from it.
struct CriterionName {
  Criterion criterion;
  std::string_view key, title;
};
inline constexpr std::array<CriterionName, kCriteria> kCriterionNames = {{
    {Criterion::max_stress, "max_stress", "max stress"},
    {Criterion::max_strain, "max_strain", "max strain"},
    {Criterion::tsai_hill, "tsai_hill", "Tsai-Hill"},
    {Criterion::tsai_wu, "tsai_wu", "Tsai-Wu"},
    {Criterion::hoffman, "hoffman", "Hoffman"},
    {Criterion::hashin, "hashin", "Hashin"},
    {Criterion::puck, "puck", "Puck"},
}};

static_assert([] {
  for (int k = 0; k < kCriteria; ++k)
    if (static_cast<int>(kCriterionNames[k].criterion) != k) return false;
  return true;
}(), "kCriterionNames runs in the order of Criterion");

/// Every criterion in the table's order, for loops over them.
inline constexpr std::array<Criterion, kCriteria> kAllCriteria = [] {
  std::array<Criterion, kCriteria> all{};
  for (int k = 0; k < kCriteria; ++k) all[k] = kCriterionNames[k].criterion;
  return all;
}();

/// The faces' names, in the order of Face.
inline constexpr std::array<std::string_view, 3> kFaceNames = {"top", "middle", "bottom"};

/// The criterion of a key ("tsai_wu"), or none: a caller names the unknown word.
std::optional<Criterion> criterion_named(std::string_view key);

/// The face of a name ("bottom"), or none.
std::optional<Face> face_named(std::string_view name);
enum class Mode { fibre_tension, fibre_compression, matrix_tension, matrix_compression, shear };

/// Puck's modes of inter-fibre fracture: A under transverse tension, B and C
/// under transverse compression, C where the fracture plane is inclined.
enum class IffMode { A, B, C };

/// Puck's inter-fibre term at the actual state: its mode and the fracture
/// plane's angle in degrees (0 in modes A and B).
struct PuckFracture {
  IffMode iff = IffMode::A;
  double angle = 0;
};

/// One criterion at one face: its index, strength ratio and load factor.
struct CriterionResult {
  double FI = 0;
  double SR = 0;                // infinity when no factor fails the face
  std::optional<double> LF;     // 0: the residual state alone fails it; none: no positive factor does
  Mode mode = Mode::fibre_tension;
  std::optional<PuckFracture> puck;  // Puck's entry only, when FI was asked for
};
using FaceFailure = std::array<CriterionResult, kCriteria>;  // indexed by Criterion

struct FaceState {
  double z = 0;
  Split strain_12, stress_12, strain_xy, stress_xy;
  Vec3 measured_12 = Vec3::Zero(), measured_xy = Vec3::Zero();  // mechanical + environmental
  std::optional<FaceFailure> failure;  // when the ply's material has strengths
};

struct PlyResponse {
  std::array<FaceState, 3> faces;  // indexed by Face
};

struct Constants {
  double Ex = 0, Ey = 0, Gxy = 0, nuxy = 0, nuyx = 0;
  double Efx = 0, Efy = 0, Gfxy = 0, nufxy = 0, nufyx = 0;
  bool apparent = false;  // B != 0: these are apparent values
};

struct PlyFace {
  int ply = 0;  // 1-based
  Face face = Face::top;
};

struct FirstPlyFailure {
  std::optional<double> LF;  // none when no face fails at any positive factor
  PlyFace at;
  Mode mode = Mode::fibre_tension;
  std::vector<PlyFace> ties;
};

/// How last-ply failure discounts a failed ply: its whole [Q], or by the mode
/// of its failure (a matrix or shear mode keeps the fibres).
enum class Discount { total, mode };

struct LastPlyStep {
  double LF = 0;
  std::vector<int> plies;  // 1-based
  std::vector<Mode> modes;
  // The mode discount's verdict on that step's plies: degraded (a matrix or
  // shear mode: the fibres carry on) or removed (a fibre mode). Empty under the total discount.
  std::vector<int> degraded, removed;
  std::vector<Face> faces;  // the face at which each ply failed (the top one on a tie)
};

struct LastPlyFailure {
  std::optional<double> LPF;
  std::vector<LastPlyStep> steps;
};

/// [A], [B], [D] of classical laminate theory.
struct Stiffness {
  Mat3 A = Mat3::Zero(), B = Mat3::Zero(), D = Mat3::Zero();
};

/// [A'], [B'], [C'], [D'] of the full inverse: eps0 = A' N + B' M, kappa = C' N + D' M.
struct Compliance {
  Mat3 Ap = Mat3::Zero(), Bp = Mat3::Zero(), Cp = Mat3::Zero(), Dp = Mat3::Zero();
};

/// Resultants of the stresses that restrained free expansion would carry.
struct Resultants {
  Vec3 N_thermal = Vec3::Zero(), M_thermal = Vec3::Zero();
  Vec3 N_moisture = Vec3::Zero(), M_moisture = Vec3::Zero();
};

/// A load case's response. Its stiffness, compliance and environmental
/// resultants are the results of those steps of the theory, whole (r.A, r.Ap,
/// r.N_thermal, ...).
struct Response : Stiffness, Compliance, Resultants {
  double thickness = 0;
  std::vector<double> z;  // the faces of the plies: z[0] top of ply 1 ... z[n] bottom of ply n
  Constants constants;
  Vec3 strain_mechanical, strain_environmental, strain_total;          // mid-plane
  Vec3 curvature_mechanical, curvature_environmental, curvature_total;
  std::vector<PlyResponse> plies;
  bool has_failure = false;  // every structural ply's material has strengths
  std::array<FirstPlyFailure, kCriteria> first_ply;
  std::optional<std::array<LastPlyFailure, kCriteria>> last_ply;  // when asked for
  Discount discount = Discount::total;  // how last_ply discounted the failed plies
};

/// A laminate whose [[A,B],[B,D]] cannot be inverted.
struct SingularLaminate : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  bool last_ply = false;
  Discount discount = Discount::total;
  double matrix_retention = 0;  // mode discount: E2, G12, nu12 of a degraded ply times this, in [0, 1)
};

/// The whole response of a laminate to one load case. Throws SingularLaminate.
Response analyse(const Laminate& laminate, const LoadCase& load, const Options& options = {});
/// The same, written into `into`: a Response kept from case to case lends its
/// buffers (a filter's cases then cost no fresh allocation of their plies).
void analyse(const Laminate& laminate, const LoadCase& load, const Options& options,
             Response& into);

const char* name(Criterion c);  // its key in kCriterionNames: "max_stress", ..., "puck"
const char* title(Criterion c); // its title in kCriterionNames: "max stress", ..., "Puck"
const char* name(Mode m);       // "fibre tension", ... , "shear"
const char* name(Face f);       // its name in kFaceNames: "top", "middle", "bottom"
const char* name(IffMode m);    // "A", "B", "C"

}  // namespace torvisk::mech
