// A small worked document for the writers' tests: a two-ply [0/90] carbon
// laminate under one load case, its response typed in by hand with distinct
// values, so every number in an output can be traced to the field it came from.
#pragma once

#include <limits>

#include "mechanics/mechanics.h"
#include "results/results.h"

namespace torvisk::results::testing {

struct WorkedCase {
  mech::Laminate laminate;
  mech::LoadCase load;
  mech::Response response;
  Document document() const {
    Document d;
    d.title = "cross-ply, tension after cure";
    d.units = mech::UnitSystem::SI;
    d.laminate = &laminate;
    d.layup = "[0/90]";
    d.loads = {&load};
    d.responses = {&response};
    return d;
  }
};

inline mech::Split split(double base, double step) {
  // total, mechanical, residual, environmental, expansional: base + 0, 1, 2, 3, 4 steps,
  // components x1, x2, x3 apart, so each printed value names its part and component.
  mech::Split s;
  mech::Vec3* parts[] = {&s.total, &s.mechanical, &s.residual, &s.environmental, &s.expansional};
  for (int p = 0; p < 5; ++p) {
    const double v = base + p * step;
    *parts[p] = mech::Vec3(v, 2 * v, 3 * v);
  }
  return s;
}

inline mech::CriterionResult criterion(double FI, double SR, std::optional<double> LF,
                                       mech::Mode mode) {
  return {FI, SR, LF, mode, {}};
}

inline mech::CriterionResult puck(double FI, double SR, std::optional<double> LF, mech::Mode mode,
                                  mech::IffMode iff, double angle) {
  return {FI, SR, LF, mode, mech::PuckFracture{iff, angle}};
}

// One step of the total discount: its load factor, the one ply it fails, that ply's mode.
inline mech::LastPlyStep step(double LF, int ply, mech::Mode mode) {
  mech::LastPlyStep s;
  s.LF = LF;
  s.plies = {ply};
  s.modes = {mode};
  return s;
}

inline WorkedCase worked_case() {
  using mech::Mode;
  WorkedCase w;
  mech::Material cf;
  cf.name = "cf";
  cf.E1 = 181e9; cf.E2 = 10.3e9; cf.G12 = 7.17e9; cf.nu12 = 0.28;
  cf.alpha1 = 0.02e-6; cf.alpha2 = 22.5e-6; cf.beta1 = 0; cf.beta2 = 0.6;
  mech::Strengths s;
  s.Xt = 1500e6; s.Xc = 1500e6; s.Yt = 40e6; s.Yc = 246e6; s.S = 68e6; s.ST = 123e6;
  s.e1t = 8.287e-3; s.e1c = 8.287e-3; s.e2t = 3.883e-3; s.e2c = 23.88e-3; s.g12u = 9.484e-3;
  cf.strengths = s;
  w.laminate.materials = {cf};
  w.laminate.plies = {{0, 0.125e-3, 0, false}, {90, 0.125e-3, 0, false}};

  w.load.name = "tension";
  w.load.N = mech::Vec3(1000, 0, 0);
  w.load.temperature = 21;
  w.load.cure_temperature = 177;
  w.load.moisture = {0.5};
  w.load.factor = 1.25;  // margins LF / 1.25 - 1

  mech::Response& r = w.response;
  r.thickness = 0.25e-3;
  r.z = {0.125e-3, 0, -0.125e-3};
  r.A << 11e6, 12e6, 13e6, 21e6, 22e6, 23e6, 31e6, 32e6, 33e6;
  r.B << 1.5, 0, 0, 0, -1.5, 0, 0, 0, 0;
  r.D << 0.11, 0.12, 0.13, 0.21, 0.22, 0.23, 0.31, 0.32, 0.33;
  r.Ap = 2 * r.A; r.Bp = 3 * r.B; r.Cp = 4 * r.B; r.Dp = 5 * r.D;
  r.constants = {95.97e9, 95.97e9, 7.17e9, 0.03013, 0.03013,
                 160.1e9, 31.87e9, 7.17e9, 0.1234, 0.02456, true};
  r.N_thermal = mech::Vec3(-11, -12, 0);
  r.M_thermal = mech::Vec3(0.25, -0.25, 0);
  r.N_moisture = mech::Vec3(21, 22, 0);
  r.M_moisture = mech::Vec3(-0.5, 0.5, 0);
  r.strain_mechanical = mech::Vec3(1e-5, -2e-6, 0);
  r.strain_environmental = mech::Vec3(-3e-4, -3e-4, 0);
  r.strain_total = mech::Vec3(-2.9e-4, -3.02e-4, 0);
  r.curvature_mechanical = mech::Vec3(0.125, -0.125, 0);
  r.curvature_environmental = mech::Vec3(2.5, -2.5, 0);
  r.curvature_total = mech::Vec3(2.625, -2.625, 0);

  r.plies.resize(2);
  for (int k = 0; k < 2; ++k) {
    for (int f = 0; f < 3; ++f) {
      mech::FaceState& face = r.plies[k].faces[f];
      face.z = r.z[k] - f * 0.0625e-3;
      // Stresses in MPa-sized steps: ply k, face f gives 10(k+1) + f MPa as base.
      const double base = (10.0 * (k + 1) + f) * 1e6;
      face.stress_12 = split(base, 1e6);
      face.stress_xy = split(-base, 1e6);
      face.strain_12 = split((k + 1) * 1e-4 + f * 1e-5, 1e-6);
      face.strain_xy = split(-((k + 1) * 1e-4 + f * 1e-5), 1e-6);
      face.measured_12 = mech::Vec3(7e-4, 8e-4, 9e-4);
      face.measured_xy = mech::Vec3(-7e-4, -8e-4, -9e-4);
    }
  }
  // Failure at the top and bottom faces only, as mechanics evaluates them.
  const double inf = std::numeric_limits<double>::infinity();
  r.plies[0].faces[0].failure = mech::FaceFailure{
      criterion(0.25, 4, 4.5, Mode::fibre_tension), criterion(0.2, 5, 5.5, Mode::fibre_tension),
      criterion(0.0625, 4, 4.25, Mode::shear), criterion(0.3, 3.42, 3.5, Mode::matrix_tension),
      criterion(0.28, 3.6, 3.7, Mode::matrix_tension),
      criterion(0.01, 10, std::nullopt, Mode::matrix_tension),
      puck(0.2, 5, 5.25, Mode::fibre_tension, mech::IffMode::A, 0)};
  r.plies[0].faces[2].failure = mech::FaceFailure{
      criterion(0.5, 2, 2.5, Mode::fibre_compression), criterion(0, inf, std::nullopt, Mode::shear),
      criterion(0.25, 2, 2.25, Mode::matrix_compression),
      criterion(-0.1, 12.5, 13, Mode::matrix_compression),
      criterion(-0.05, 11, 11.5, Mode::matrix_compression),
      criterion(0.04, 5, std::nullopt, Mode::matrix_compression),
      puck(0.4, 2.5, 2.75, Mode::matrix_compression, mech::IffMode::C, 50.77)};
  r.plies[1].faces[0].failure = mech::FaceFailure{
      criterion(1.25, 0.8, 0, Mode::matrix_tension), criterion(0.5, 2, 2.5, Mode::matrix_tension),
      criterion(1, 1, 1.5, Mode::matrix_tension), criterion(0.9, 1.111, 1.25, Mode::matrix_tension),
      criterion(0.95, 1.053, 1.2, Mode::matrix_tension),
      criterion(0.64, 1.25, std::nullopt, Mode::matrix_tension),
      puck(0.8, 1.25, 1.75, Mode::matrix_tension, mech::IffMode::A, 0)};
  r.plies[1].faces[2].failure = mech::FaceFailure{
      criterion(0.125, 8, 9, Mode::shear), criterion(0.5, 2, 2.5, Mode::matrix_tension),
      criterion(0.0625, 4, 4.25, Mode::shear), criterion(0.1, 10, 10.5, Mode::shear),
      criterion(0.12, 9, 9.5, Mode::shear),
      criterion(0.01, 10, std::nullopt, Mode::shear),
      puck(0.5, 2, 2, Mode::shear, mech::IffMode::B, 0)};
  r.has_failure = true;
  // The smallest load factor of each criterion over the four faces above.
  using mech::Face;
  r.first_ply = {mech::FirstPlyFailure{0.0, {2, Face::top}, Mode::matrix_tension, {}},
                 mech::FirstPlyFailure{2.5, {2, Face::top}, Mode::matrix_tension,
                                       {{2, Face::bottom}}},
                 mech::FirstPlyFailure{1.5, {2, Face::top}, Mode::matrix_tension, {}},
                 mech::FirstPlyFailure{1.25, {2, Face::top}, Mode::matrix_tension, {}},
                 mech::FirstPlyFailure{1.2, {2, Face::top}, Mode::matrix_tension, {}},
                 mech::FirstPlyFailure{std::nullopt, {}, Mode::fibre_tension, {}},
                 mech::FirstPlyFailure{1.75, {2, Face::top}, Mode::matrix_tension, {}}};
  r.last_ply = std::array<mech::LastPlyFailure, mech::kCriteria>{
      mech::LastPlyFailure{4.5, {step(0, 2, Mode::matrix_tension), step(4.5, 1, Mode::fibre_tension)}},
      mech::LastPlyFailure{2.5, {step(2.5, 2, Mode::matrix_tension)}},
      mech::LastPlyFailure{4.25, {step(1.5, 2, Mode::matrix_tension), step(4.25, 1, Mode::shear)}},
      mech::LastPlyFailure{3.5, {step(1.25, 2, Mode::matrix_tension), step(3.5, 1, Mode::fibre_tension)}},
      mech::LastPlyFailure{3.7, {step(1.2, 2, Mode::matrix_tension), step(3.7, 1, Mode::matrix_tension)}},
      mech::LastPlyFailure{std::nullopt, {}},
      mech::LastPlyFailure{5.25, {step(1.75, 2, Mode::matrix_tension), step(5.25, 1, Mode::fibre_tension)}}};
  return w;
}

}  // namespace torvisk::results::testing
