// Failure envelopes ray by ray. For first-ply failure the laminate never
// changes: its sections, compliance and held state (residual plus fixed part)
// are worked out once, and each ray costs the mid-plane state of its direction
// and the load factors of its faces. Last-ply failure rebuilds the laminate as
// plies fail, so each ray runs the discount with the fixed part held.
#include "mechanics/envelope.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "mechanics/failure.h"
#include "mechanics/laminate.h"

namespace torvisk::mech {

namespace {

constexpr const char* kResultantNames[kResultants] = {"Nx", "Ny", "Nxy", "Mx", "My", "Mxy"};

// The ray's load: lambda = 1 along (cos phi, sin phi) in the plane's two components.
void ray_load(const EnvelopeOptions& options, const std::array<double, 2>& direction, Vec3& N,
              Vec3& M) {
  N.setZero();
  M.setZero();
  for (int i = 0; i < 2; ++i) {
    const int r = static_cast<int>(options.plane[i]);
    (r < 3 ? N : M)(r % 3) = direction[i];
  }
}

EnvelopePoint point(double phi, const std::array<double, 2>& direction,
                    std::optional<double> lambda, PlyFace at, Mode mode) {
  EnvelopePoint p;
  p.phi = phi;
  if (!lambda) return p;
  p.lambda = lambda;
  // + 0 makes the -0 of a zero lambda on a ray toward negative values a plain 0.
  p.x = *lambda * direction[0] + 0.0;
  p.y = *lambda * direction[1] + 0.0;
  p.at = at;
  p.mode = mode;
  return p;
}

}  // namespace

const char* name(Resultant r) { return kResultantNames[static_cast<int>(r)]; }

std::optional<Resultant> resultant_named(std::string_view name) {
  for (int r = 0; r < kResultants; ++r)
    if (name == kResultantNames[r]) return static_cast<Resultant>(r);
  return std::nullopt;
}

std::array<double, 2> ray_direction(int k, int rays) {
  // A quarter turn is exact, so the rays along the axes load one component only.
  if ((4L * k) % rays == 0) {
    constexpr std::array<double, 2> quarter[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    return quarter[(4L * k / rays) % 4];
  }
  const double phi = 2 * std::numbers::pi * k / rays;
  return {std::cos(phi), std::sin(phi)};
}

Envelope envelope(const Laminate& laminate, const LoadCase& load, const EnvelopeOptions& options) {
  if (options.plane[0] == options.plane[1])
    throw std::invalid_argument("a plane needs two different resultants");
  if (options.rays < 1) throw std::invalid_argument("an envelope needs at least one ray");

  Envelope e;
  e.plane = options.plane;
  e.rays = options.rays;
  e.last_ply = options.last_ply;
  e.criteria = options.criteria;
  if (e.criteria.empty())
    for (int c = 0; c < kCriteria; ++c) e.criteria.push_back(static_cast<Criterion>(c));
  // The fixed part: the load case's resultants (on top of any it already holds)
  // without the plane's two.
  e.N_fixed = load.N_fixed + load.N;
  e.M_fixed = load.M_fixed + load.M;
  for (Resultant r : options.plane) {
    const int i = static_cast<int>(r);
    (i < 3 ? e.N_fixed : e.M_fixed)(i % 3) = 0;
  }

  const std::vector<double> z = ply_faces(laminate);
  const double h = z.front() - z.back();
  const std::vector<PlySection> sections = ply_sections(laminate, load, z);
  const std::vector<std::optional<CriterionForms>> forms = material_forms(laminate);
  for (std::size_t k = 0; k < sections.size(); ++k)
    if (sections[k].carries && !forms[laminate.plies[k].material])
      throw std::invalid_argument("an envelope needs the strengths of every ply's material");
  e.curves.assign(e.criteria.size(), std::vector<EnvelopePoint>(options.rays));

  LoadCase ray = load;
  ray.N_fixed = e.N_fixed;
  ray.M_fixed = e.M_fixed;
  if (options.last_ply) {
    Options discount;
    discount.last_ply = true;
    discount.discount = *options.last_ply;
    discount.matrix_retention = options.matrix_retention;
    for (int k = 0; k < options.rays; ++k) {
      const double phi = 360.0 * k / options.rays;
      const std::array<double, 2> direction = ray_direction(k, options.rays);
      ray_load(options, direction, ray.N, ray.M);
      const std::array<LastPlyFailure, kCriteria> lpf =
          last_ply_failures(laminate, ray, sections, forms, discount);
      for (std::size_t c = 0; c < e.criteria.size(); ++c) {
        const LastPlyFailure& f = lpf[static_cast<int>(e.criteria[c])];
        PlyFace at;
        Mode mode = Mode::fibre_tension;
        for (const LastPlyStep& step : f.steps) {
          if (!f.LPF || step.LF != *f.LPF) continue;
          at = {step.plies.front(), step.faces.front()};
          mode = step.modes.front();
          break;
        }
        e.curves[c][k] = point(phi, direction, f.LPF, at, mode);
      }
    }
    return e;
  }

  // First-ply failure: one laminate for every ray.
  const Compliance compliant = compliance(stiffness(sections), h);
  const Resultants env = environmental_resultants(sections);
  const Midplane held = without_roundoff(
      midplane(compliant, env.N_thermal + env.N_moisture + ray.N_fixed,
               env.M_thermal + env.M_moisture + ray.M_fixed),
      h);
  std::vector<PlyResponse> faces(sections.size());
  for (int k = 0; k < options.rays; ++k) {
    const double phi = 360.0 * k / options.rays;
    const std::array<double, 2> direction = ray_direction(k, options.rays);
    ray_load(options, direction, ray.N, ray.M);
    const Midplane mechanical = without_roundoff(midplane(compliant, ray.N, ray.M), h);
    for (std::size_t p = 0; p < sections.size(); ++p) {
      const PlySection& s = sections[p];
      if (!s.carries) continue;
      const CriterionForms& ply_forms = *forms[laminate.plies[p].material];
      for (Face f : {Face::top, Face::bottom}) {
        const FaceLoad face = face_load(s, f == Face::top ? s.z_top : s.z_bottom, mechanical, held);
        FaceFailure& failure = faces[p].faces[static_cast<int>(f)].failure.emplace();
        for (Criterion c : e.criteria)
          failure[static_cast<int>(c)] = load_factor(c, face, ply_forms);
      }
    }
    const std::array<FirstPlyFailure, kCriteria> fpf = first_ply_failures(faces);
    for (std::size_t c = 0; c < e.criteria.size(); ++c) {
      const FirstPlyFailure& f = fpf[static_cast<int>(e.criteria[c])];
      e.curves[c][k] = point(phi, direction, f.LF, f.at, f.mode);
    }
  }
  return e;
}

}  // namespace torvisk::mech
