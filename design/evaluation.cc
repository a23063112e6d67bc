// The search's evaluation of one sequence, step for step as mech::analyse:
//   A = sum Qbar_k (z_k - z_k+1), B = 1/2 sum Qbar_k (z_k^2 - z_k+1^2),
//   D = 1/3 sum Qbar_k (z_k^3 - z_k+1^3),
// the full inverse, the mid-plane states without their round-off, then the
// load factor of every sign-off criterion at the top and bottom of each ply.
#include "design/evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "design/search.h"

namespace torvisk::design {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

}  // namespace

double safety_factor(const mech::LoadCase& load) { return load.factor; }

mech::Laminate laminate_of(const Problem& problem, const std::vector<int>& stack) {
  mech::Laminate laminate;
  laminate.materials = {problem.material};
  for (int a : stack) {
    mech::Ply ply;
    ply.angle = problem.angles.at(static_cast<std::size_t>(a));
    ply.thickness = problem.ply_thickness;
    ply.material = 0;
    laminate.plies.push_back(ply);
  }
  return laminate;
}

BucklingCheck check_buckling(const Problem& problem, const mech::Laminate& laminate, bool exact) {
  BucklingCheck check;
  if (!problem.buckling) return check;
  for (const mech::LoadCase& load : problem.loads) {
    const double factor = safety_factor(load);
    const std::optional<double> lambda = problem.buckling(laminate, load, exact ? 0.0 : factor);
    if (!lambda) continue;  // no compression: it does not buckle
    if (*lambda < factor) check.passes = false;
    if (!check.smallest || *lambda < *check.smallest) check.smallest = lambda;
    if (!check.passes && !exact) break;
  }
  return check;
}

std::function<std::optional<double>(const mech::Laminate&, const mech::LoadCase&, double)>
plate_buckling_of(const mech::Plate& plate) {
  return [plate](const mech::Laminate& laminate, const mech::LoadCase& load, double needed) {
    const mech::Mat3 D = mech::plate_stiffness(laminate);
    if (load.N(2) == 0 && (D(0, 2) != 0 || D(1, 2) != 0)) {
      mech::Mat3 uncoupled = D;
      uncoupled(0, 2) = uncoupled(2, 0) = uncoupled(1, 2) = uncoupled(2, 1) = 0;
      const std::optional<double> term = mech::plate_buckling(uncoupled, load.N, plate).lambda;
      if (term && *term < needed) return term;
    }
    return mech::plate_buckling(D, load.N, plate).lambda;
  };
}

std::optional<mech::CriticalMargin> critical_margin(const Problem& problem,
                                                    const mech::Laminate& laminate) {
  std::vector<mech::Response> responses;
  for (const mech::LoadCase& load : problem.loads) responses.push_back(mech::analyse(laminate, load));
  return mech::critical_margin(problem.loads, responses, problem.criteria);
}

Evaluator::Evaluator(const Problem& problem) : problem_(problem) {
  if (!problem.material.strengths)
    throw std::invalid_argument("material '" + problem.material.name +
                                "' has no strengths: a design must meet its loads by them");
  for (mech::Criterion c : mech::kAllCriteria)
    if (problem.criteria[static_cast<int>(c)]) criteria_.push_back(c);
  forms_ = mech::criterion_forms(mech::resolved_strengths(problem.material));
  // One ply of each angle, sectioned under each load case's environment.
  const std::vector<int> one_of_each = [&] {
    std::vector<int> all(problem.angles.size());
    for (std::size_t a = 0; a < all.size(); ++a) all[a] = static_cast<int>(a);
    return all;
  }();
  const mech::Laminate angles = laminate_of(problem, one_of_each);
  const std::vector<double> z = mech::ply_faces(angles);
  for (const mech::LoadCase& load : problem.loads) {
    sections_.push_back(mech::ply_sections(angles, load, z));
    factors_.push_back(safety_factor(load));
    if (!load.M.isZero(0)) in_plane_ = false;
  }
  // The faces of n equal plies, as mech::analyse places them.
  faces_.resize(kMaxPlies + 1);
  for (int n = 1; n <= kMaxPlies; ++n)
    faces_[n] = mech::ply_faces(laminate_of(problem, std::vector<int>(n, 0)));
}

double Evaluator::least_factor(const mech::FaceLoad& load) const {
  double least = kInfinity;
  for (mech::Criterion c : criteria_)
    if (const auto lf = mech::load_factor(c, load, forms_).LF) least = std::min(least, *lf);
  return least;
}

double Evaluator::margin(const std::vector<int>& stack) const {
  Hint hint;
  return margin(stack, nullptr, hint);
}

double Evaluator::margin(const std::vector<int>& stack, const Cutoff* cutoff, Hint& hint) const {
  const std::size_t n = stack.size();
  if (n == 0 || n >= faces_.size()) throw std::invalid_argument("a sequence of 1 to 64 plies");
  const std::vector<double>& z = faces_[n];
  const double h = z.front() - z.back();
  // The stiffness does not depend on the load case: every section of an angle
  // has the same Qbar.
  mech::Stiffness s;
  for (std::size_t k = 0; k < n; ++k) {
    const mech::Mat3& q_bar = sections_.front()[stack[k]].Qbar;
    const double zt = z[k], zb = z[k + 1];
    s.A += q_bar * (zt - zb);
    s.B += q_bar * ((zt * zt - zb * zb) / 2.0);
    s.D += q_bar * ((zt * zt * zt - zb * zb * zb) / 3.0);
  }
  const mech::Compliance c = mech::compliance(s, h);

  // The margin is the smallest over every face of every load case, so the
  // order they are looked at changes nothing but how soon a cutoff is seen:
  // the hinted load case and face come first.
  const std::size_t loads = problem_.loads.size();
  if (hint.load >= loads || hint.face >= 2 * n) hint = {};
  double margin = kInfinity;
  Hint at = hint;
  auto past_cutoff = [&] {
    return cutoff && (cutoff->strict ? margin < cutoff->value : margin <= cutoff->value);
  };
  for (std::size_t step = 0; step < loads; ++step) {
    const std::size_t l = step == 0 ? hint.load : step <= hint.load ? step - 1 : step;
    const mech::LoadCase& load = problem_.loads[l];
    const std::vector<mech::PlySection>& sections = sections_[l];
    mech::Resultants env;
    for (std::size_t k = 0; k < n; ++k) {
      const mech::PlySection& p = sections[stack[k]];
      const double zt = z[k], zb = z[k + 1];
      env.N_thermal += p.thermal_stress_xy * (zt - zb);
      env.M_thermal += p.thermal_stress_xy * ((zt * zt - zb * zb) / 2.0);
      env.N_moisture += p.moisture_stress_xy * (zt - zb);
      env.M_moisture += p.moisture_stress_xy * ((zt * zt - zb * zb) / 2.0);
    }
    const mech::Midplane mechanical = mech::without_roundoff(mech::midplane(c, load.N, load.M), h);
    const mech::Midplane environmental = mech::without_roundoff(
        mech::midplane(c, env.N_thermal + env.N_moisture, env.M_thermal + env.M_moisture), h);
    // No curvature: every face of one angle carries the same state, and the
    // top face of each angle's first ply stands for them all.
    const bool flat = mechanical.curvature.isZero(0) && environmental.curvature.isZero(0);
    bool seen[kMaxAngles] = {};
    auto face = [&](std::size_t f) {
      const std::size_t k = f / 2;
      if (flat) {
        if (seen[stack[k]]) return;
        seen[stack[k]] = true;
      }
      const double lf = least_factor(
          mech::face_load(sections[stack[k]], flat ? z[k] : z[k + f % 2], mechanical, environmental));
      if (lf == kInfinity) return;
      const double ms = lf / factors_[l] - 1.0;
      if (ms < margin) margin = ms, at = {l, f};
    };
    const std::size_t first = step == 0 ? hint.face : 0;
    bool done = false;
    if (step == 0) {
      face(first);
      done = past_cutoff();
    }
    for (std::size_t f = 0; f < 2 * n && !done; ++f) {
      if (step == 0 && f == first) continue;
      face(f);
      done = past_cutoff();
    }
    if (done) break;
  }
  hint = at;
  return margin;
}

double Evaluator::margin_of_counts(const int* counts) const {
  // [A] summed by angle; [B] of a symmetric laminate is zero, and under
  // in-plane forces its thermal and moisture moments too, so the mid-plane
  // strains are A^-1 N and nothing curves.
  const std::size_t angles = problem_.angles.size();
  int n = 0;
  mech::Mat3 A = mech::Mat3::Zero();
  for (std::size_t a = 0; a < angles; ++a) {
    n += counts[a];
    if (counts[a] > 0) A += sections_.front()[a].Qbar * (counts[a] * problem_.ply_thickness);
  }
  const double h = n * problem_.ply_thickness;
  const mech::Mat3 A_inverse = A.inverse();
  double margin = kInfinity;
  for (std::size_t l = 0; l < problem_.loads.size(); ++l) {
    const std::vector<mech::PlySection>& sections = sections_[l];
    mech::Vec3 N_thermal = mech::Vec3::Zero(), N_moisture = mech::Vec3::Zero();
    for (std::size_t a = 0; a < angles; ++a) {
      if (counts[a] == 0) continue;
      N_thermal += sections[a].thermal_stress_xy * (counts[a] * problem_.ply_thickness);
      N_moisture += sections[a].moisture_stress_xy * (counts[a] * problem_.ply_thickness);
    }
    mech::Midplane mechanical, environmental;
    mechanical.strain = A_inverse * problem_.loads[l].N;
    environmental.strain = A_inverse * (N_thermal + N_moisture);
    mechanical = mech::without_roundoff(mechanical, h);
    environmental = mech::without_roundoff(environmental, h);
    double least = kInfinity;
    for (std::size_t a = 0; a < angles; ++a)
      if (counts[a] > 0)
        least = std::min(least,
                         least_factor(mech::face_load(sections[a], 0.0, mechanical, environmental)));
    if (least != kInfinity) margin = std::min(margin, least / factors_[l] - 1.0);
  }
  return margin;
}

}  // namespace torvisk::design
