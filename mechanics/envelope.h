// Failure envelopes: in a plane of two of the six resultants, the load at
// which the laminate fails along each of a fan of rays from the origin.
//
// The load case gives the temperatures, the moisture and the four other
// resultants, held fixed with the residual stresses; ray k of n, at
// phi = 360 deg k / n, applies lambda (cos phi, sin phi) in the plane's two
// components on top of them. The envelope point of a criterion is that load at
// its first-ply LF (or at its LPF): none when no positive lambda fails a ply,
// (0, 0) when the fixed part alone already does.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "mechanics/mechanics.h"

namespace torvisk::mech {

/// The six resultants a plane may name, in the order of (N, M).
enum class Resultant { Nx, Ny, Nxy, Mx, My, Mxy };
constexpr int kResultants = 6;

/// "Nx", "Ny", "Nxy", "Mx", "My", "Mxy".
const char* name(Resultant r);

/// The resultant of that exact name, or none.
std::optional<Resultant> resultant_named(std::string_view name);

/// True for Mx, My and Mxy (moments per unit length), false for the forces.
inline bool is_moment(Resultant r) { return static_cast<int>(r) >= 3; }

struct EnvelopeOptions {
  std::array<Resultant, 2> plane = {Resultant::Nx, Resultant::Ny};  // two different resultants
  int rays = 360;                   // at least 1
  std::optional<Discount> last_ply;  // the LPF of this discount, not the first-ply LF
  double matrix_retention = 0;       // the mode discount's, in [0, 1)
  std::vector<Criterion> criteria;  // the curves, in this order; empty: every criterion
};

/// One ray's crossing of one criterion's envelope.
struct EnvelopePoint {
  double phi = 0;                // degrees, 0 <= phi < 360
  std::optional<double> lambda;  // none: no positive factor fails a ply (an open ray)
  double x = 0, y = 0;           // lambda (cos phi, sin phi): the ray's part of the load
  PlyFace at;                    // where it fails (last-ply: the first ply of the first step
  Mode mode = Mode::fibre_tension;  // that reaches the LPF), and how
};

struct Envelope {
  std::array<Resultant, 2> plane{};
  Vec3 N_fixed = Vec3::Zero(), M_fixed = Vec3::Zero();  // the load case's, the plane's two 0
  int rays = 0;
  std::optional<Discount> last_ply;  // none: first-ply failure
  std::vector<Criterion> criteria;
  std::vector<std::vector<EnvelopePoint>> curves;  // per criteria entry, one point per ray
};

/// The direction of ray k of `rays`: (cos phi, sin phi), exact at the quarter turns.
std::array<double, 2> ray_direction(int k, int rays);

/// The envelopes of a laminate about a load case. Throws SingularLaminate, and
/// std::invalid_argument when a plane names one resultant twice, when rays < 1,
/// or when a structural ply's material has no strengths.
Envelope envelope(const Laminate& laminate, const LoadCase& load, const EnvelopeOptions& options);

}  // namespace torvisk::mech
