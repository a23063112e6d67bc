// Failure criteria by hand, load factors against a scan of FI(lambda), and
// first- and last-ply failure of laminates worked by hand.
#include "mechanics/failure.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "mechanics/test_materials.h"

namespace torvisk::mech {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Round strengths for the tables: Xt 1000, Xc 800, Yt 50, Yc 200, S 100, ST = Yc/2.
Strengths round_strengths() {
  Strengths s;
  s.Xt = 1000;
  s.Xc = 800;
  s.Yt = 50;
  s.Yc = 200;
  s.S = 100;
  s.ST = 100;
  s.e1t = 0.01;
  s.e1c = 0.008;
  s.e2t = 0.005;
  s.e2c = 0.02;
  s.g12u = 0.02;
  s.F12_star = -0.5;
  return s;
}

// A state applied as a mechanical load with no residual part: LF is then SR.
FaceLoad mechanical(const Vec3& stress, const Vec3& strain = Vec3::Zero()) {
  FaceLoad f;
  f.stress_mechanical = stress;
  f.strain_mechanical = strain;
  return f;
}

Strengths random_strengths(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  Strengths s;
  s.Xt = 500 + 1500 * u(rng);
  s.Xc = 400 + 1100 * u(rng);
  s.Yt = 20 + 60 * u(rng);
  s.Yc = 100 + 200 * u(rng);
  s.S = 50 + 70 * u(rng);
  s.ST = s.Yc * (0.3 + 0.5 * u(rng));  // both sides of Yc/2, so Hashin jumps
  s.e1t = 0.005 + 0.01 * u(rng);
  s.e1c = 0.005 + 0.01 * u(rng);
  s.e2t = 0.002 + 0.005 * u(rng);
  s.e2c = 0.005 + 0.02 * u(rng);
  s.g12u = 0.01 + 0.02 * u(rng);
  s.F12_star = -0.9 + 1.8 * u(rng);
  // Puck's inclinations over their whole range, the ends included now and then.
  s.puck_p_plus = u(rng) < 0.1 ? 0.0 : u(rng);
  s.puck_p_minus = u(rng) < 0.1 ? 0.0 : u(rng) < 0.1 ? 1.0 : u(rng);
  return s;
}

// Components of a random face, a fifth of them exactly zero.
Vec3 random_state(std::mt19937& rng, const Vec3& scale) {
  std::uniform_real_distribution<double> u(-1, 1);
  Vec3 v;
  for (int i = 0; i < 3; ++i) v(i) = u(rng) > 0.6 ? 0.0 : u(rng) * scale(i);
  return v;
}

struct Row {
  Vec3 state;  // stresses, or strains for maximum strain
  double FI, SR;
  Mode mode;
};

void check_table(Criterion c, const std::vector<Row>& rows, const Strengths& s) {
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << name(c) << " at (" << row.state.transpose() << ")");
    const FaceLoad load = c == Criterion::max_strain ? mechanical(Vec3::Zero(), row.state)
                                                     : mechanical(row.state);
    const CriterionResult r = evaluate(c, load, s);
    EXPECT_NEAR(r.FI, row.FI, 1e-12);
    if (row.SR == kInf) {
      EXPECT_EQ(r.SR, kInf);
      EXPECT_FALSE(r.LF);
    } else {
      EXPECT_NEAR(r.SR, row.SR, 1e-9 * row.SR);
      ASSERT_TRUE(r.LF);
      EXPECT_NEAR(*r.LF, row.SR, 1e-9 * row.SR);
    }
    EXPECT_EQ(name(r.mode), std::string(name(row.mode)));
  }
}

// Each sign branch; a zero component counts as tension; ties go to fibre,
// then matrix, then shear.
TEST(MaximumStress, TableByHand) {
  check_table(Criterion::max_stress,
              {{{500, 0, 0}, 0.5, 2, Mode::fibre_tension},
               {{-400, 0, 0}, 0.5, 2, Mode::fibre_compression},
               {{0, 25, 0}, 0.5, 2, Mode::matrix_tension},
               {{0, -150, 0}, 0.75, 1 / 0.75, Mode::matrix_compression},
               {{0, 0, -80}, 0.8, 1.25, Mode::shear},
               {{100, -10, 30}, 0.3, 1 / 0.3, Mode::shear},
               {{-800, 50, 0}, 1, 1, Mode::fibre_compression},
               {{0, -200, 200}, 2, 0.5, Mode::shear},
               {{0, 0, 0}, 0, kInf, Mode::fibre_tension}},
              round_strengths());
}

TEST(MaximumStrain, TableByHand) {
  check_table(Criterion::max_strain,
              {{{0.005, 0, 0}, 0.5, 2, Mode::fibre_tension},
               {{-0.006, 0, 0}, 0.75, 1 / 0.75, Mode::fibre_compression},
               {{0, 0.004, 0}, 0.8, 1.25, Mode::matrix_tension},
               {{0, -0.01, 0}, 0.5, 2, Mode::matrix_compression},
               {{0.001, 0.001, -0.01}, 0.5, 2, Mode::shear},
               {{0.01, 0.005, 0}, 1, 1, Mode::fibre_tension}},
              round_strengths());
}

// (s1/X)^2 - s1 s2 / X^2 + (s2/Y)^2 + (t12/S)^2 with X, Y by sign; the mode is
// the largest maximum-stress ratio.
TEST(TsaiHill, TableByHand) {
  check_table(Criterion::tsai_hill,
              {{{500, 0, 0}, 0.25, 2, Mode::fibre_tension},
               {{-400, 0, 0}, 0.25, 2, Mode::fibre_compression},
               // 0.25 - 0.0125 + 0.25; ratios 0.5 and 0.5: fibre first
               {{500, 25, 0}, 0.4875, 1 / std::sqrt(0.4875), Mode::fibre_tension},
               // 0.25 + 0.05 + 0.25 + 0.25, X = Xt, Y = Yc
               {{500, -100, 50}, 0.8, 1 / std::sqrt(0.8), Mode::fibre_tension},
               // X = Xc in the cross term too: 0.25 + 400 * 25 / 800^2 + 0.25
               {{-400, 25, 0}, 0.515625, 1 / std::sqrt(0.515625), Mode::fibre_compression},
               {{0, -100, 0}, 0.25, 2, Mode::matrix_compression},
               {{10, 0, 60}, 0.0001 + 0.36, 1 / std::sqrt(0.3601), Mode::shear}},
              round_strengths());
}

// F1 = -0.00025, F2 = 0.015, F11 = 1.25e-6, F22 = 1e-4, F66 = 1e-4,
// F12 = -0.5 sqrt(F11 F22): each uniaxial strength gives FI = 1 exactly;
// sigma2 = -50 gives F2 s2 + F22 s2^2 = -0.75 + 0.25 = -0.5, and SR solves
// 0.25 SR^2 - 0.75 SR - 1 = 0, SR = 4 (the compressive strength).
TEST(TsaiWu, TableByHand) {
  check_table(Criterion::tsai_wu,
              {{{1000, 0, 0}, 1, 1, Mode::fibre_tension},
               {{-800, 0, 0}, 1, 1, Mode::fibre_compression},
               {{0, 50, 0}, 1, 1, Mode::matrix_tension},
               {{0, -200, 0}, 1, 1, Mode::matrix_compression},
               {{0, -50, 0}, -0.5, 4, Mode::matrix_compression},
               {{0, 0, 50}, 0.25, 2, Mode::shear},
               // -0.125 + 0.375 + 0.3125 + 0.0625 - 0.13975425; SR from the quadratic
               {{500, 25, 0}, 0.48524575140626314, 1.5977759099533668, Mode::fibre_tension}},
              round_strengths());
}

// Hoffman under each uniaxial strength is 1 (its linear terms are built so);
// the combined rows worked by hand from its formula.
TEST(Hoffman, TableByHand) {
  check_table(Criterion::hoffman,
              {{{1000, 0, 0}, 1, 1, Mode::fibre_tension},
               {{-800, 0, 0}, 1, 1, Mode::fibre_compression},
               {{0, 50, 0}, 1, 1, Mode::matrix_tension},
               {{0, -200, 0}, 1, 1, Mode::matrix_compression},
               {{0, 0, 50}, 0.25, 2, Mode::shear},
               // 0.3125 - 0.125: SR from 0.3125 SR^2 - 0.125 SR - 1 = 0
               {{500, 0, 0}, 0.1875, 2, Mode::fibre_tension},
               // 0.2 - 0.0125 + 0.0625 + 0.25 quadratic, -0.1 + 0.375 linear
               {{400, 25, 50}, 0.775, 1.1657029534223908, Mode::matrix_tension}},
              round_strengths());
}

// Hoffman is Tsai-Wu with F12 = -1/(2 Xt Xc), that is F12* = -sqrt(Yt Yc/(Xt Xc))/2.
TEST(Hoffman, IsTsaiWuWithItsInteraction) {
  std::mt19937 rng(1967);
  for (int trial = 0; trial < 200; ++trial) {
    Strengths s = random_strengths(rng);
    s.F12_star = -0.5 * std::sqrt(s.Yt * s.Yc / (s.Xt * s.Xc));
    FaceLoad f;
    f.stress_residual = random_state(rng, {0.6 * s.Xc, 0.8 * s.Yt, 0.6 * s.S});
    f.stress_mechanical = random_state(rng, {0.3 * s.Xt, 0.5 * s.Yc, 0.4 * s.S});
    const CriterionResult h = evaluate(Criterion::hoffman, f, s);
    const CriterionResult w = evaluate(Criterion::tsai_wu, f, s);
    EXPECT_NEAR(h.FI, w.FI, 1e-12 * (1 + std::fabs(w.FI)));
    EXPECT_NEAR(h.SR, w.SR, 1e-9 * w.SR);
    ASSERT_EQ(h.LF.has_value(), w.LF.has_value());
    if (h.LF) {
      EXPECT_NEAR(*h.LF, *w.LF, 1e-9 * (1 + *w.LF));
    }
    EXPECT_EQ(h.mode, w.mode);
  }
}

// Puck with p12(+) = 0.30, p12(-) = 0.25 on the round strengths:
// R22A = 200 (sqrt 2 - 1) = 82.843, p22(-) = 0.20711, tau21c = 118.92, so
// mode B holds while |s2| <= 0.69662 |t12|. Under each strength alone fE = 1.
TEST(Puck, TableByHand) {
  check_table(Criterion::puck,
              {{{1000, 0, 0}, 1, 1, Mode::fibre_tension},
               {{-400, 0, 0}, 0.5, 2, Mode::fibre_compression},
               {{0, 25, 0}, 0.5, 2, Mode::matrix_tension},   // 0.85 x 0.5 + 0.075
               {{0, 0, 50}, 0.5, 2, Mode::matrix_tension},   // s2 = 0 is mode A
               {{0, -100, 0}, 0.5, 2, Mode::matrix_compression},
               // mode B: (sqrt(60^2 + 5^2) - 5) / 100
               {{0, -20, 60}, 0.5520797289396148, 1 / 0.5520797289396148, Mode::shear},
               // mode C: ((30/241.42)^2 + 0.75^2) x 200/150
               {{0, -150, 30}, 0.7705887450304572, 1 / 0.7705887450304572,
                Mode::matrix_compression},
               {{300, -150, 30}, 0.7705887450304572, 1 / 0.7705887450304572,
                Mode::matrix_compression},  // fibre 0.3 below
               {{200, 10, 40}, 0.4646262762420147, 1 / 0.4646262762420147, Mode::matrix_tension},
               {{0, 0, 0}, 0, kInf, Mode::fibre_tension}},  // a tie of 0 and 0: fibre
              round_strengths());
  // The IFF mode and the fracture angle at the actual state.
  const struct {
    Vec3 state;
    IffMode iff;
    double angle;
  } rows[] = {{{-400, 0, 0}, IffMode::A, 0},
              {{0, -20, 60}, IffMode::B, 0},
              {{0, -100, 0}, IffMode::C, 49.939640973639314},  // arccos sqrt(1/2.41421)
              {{300, -150, 30}, IffMode::C, 49.27959877408712}};
  for (const auto& row : rows) {
    const CriterionResult r = evaluate(Criterion::puck, mechanical(row.state), round_strengths());
    ASSERT_TRUE(r.puck);
    EXPECT_EQ(r.puck->iff, row.iff) << row.state.transpose();
    EXPECT_NEAR(r.puck->angle, row.angle, 1e-9) << row.state.transpose();
  }
}

// Under pure transverse compression the fracture plane stands at
// arccos sqrt(1/(2(1 + p22(-)))), 50.8 degrees for p22(-) = 0.25 (Puck &
// Schuermann 2002): p12(-) = 0.625 S/Yc gives p22(-) = 0.25 exactly, and the
// plane fails at Yc whatever the inclinations.
TEST(Puck, FractureAngleUnderTransverseCompression) {
  Strengths s = round_strengths();
  s.puck_p_minus = 0.625 * s.S / s.Yc;
  const CriterionResult r = evaluate(Criterion::puck, mechanical({0, -s.Yc, 0}), s);
  EXPECT_NEAR(r.FI, 1, 1e-15);
  ASSERT_TRUE(r.puck);
  EXPECT_EQ(r.puck->iff, IffMode::C);
  EXPECT_NEAR(r.puck->angle, std::acos(std::sqrt(1 / 2.5)) * 180 / M_PI, 1e-9);
  EXPECT_NEAR(r.puck->angle, 50.77, 0.005);
  EXPECT_NEAR(criterion_forms(s).puck.p_22, 0.25, 1e-15);
}

// The three modes meet continuously: at s2 = 0 (A and B both |t12|/S) and on
// |s2| = |t12| R22A/tau21c (B and C), for every inclination.
TEST(Puck, ModesMeetContinuously) {
  std::mt19937 rng(2002);
  std::uniform_real_distribution<double> u(0, 1);
  for (int trial = 0; trial < 200; ++trial) {
    Strengths s = random_strengths(rng);
    const PuckForm f = criterion_forms(s).puck;
    const double t = (u(rng) - 0.5) * 2 * s.S;
    const double eps = 1e-9 * s.S;
    PuckFracture a, b;
    const double above = puck_exposure(f, {0, eps, t}, &a), below = puck_exposure(f, {0, -eps, t}, &b);
    EXPECT_EQ(a.iff, IffMode::A);
    EXPECT_EQ(b.iff, IffMode::B);
    EXPECT_NEAR(above, below, 1e-8);
    EXPECT_NEAR(above, std::fabs(t) / s.S, 1e-8);
    const double edge = -std::fabs(t) * f.slope_bc;
    PuckFracture c, d;
    const double inside = puck_exposure(f, {0, edge * (1 - 1e-9), t}, &c);
    const double outside = puck_exposure(f, {0, edge * (1 + 1e-9), t}, &d);
    EXPECT_EQ(c.iff, IffMode::B);
    EXPECT_EQ(d.iff, IffMode::C);
    EXPECT_NEAR(inside, outside, 1e-7 * inside);
    // The fracture angle leaves 0 continuously too: at the boundary mode C's is 0.
    EXPECT_NEAR(d.angle, 0, 1e-2);
  }
}

// A tie of the fibre and inter-fibre terms names the fibre mode; with
// p12(+) = 0 mode A is |s2|/Yt, so both terms are exactly 0.5 here.
TEST(Puck, TieNamesTheFibre) {
  Strengths s = round_strengths();
  s.puck_p_plus = 0;
  const CriterionResult r = evaluate(Criterion::puck, mechanical({500, 25, 0}), s);
  EXPECT_EQ(r.FI, 0.5);
  EXPECT_EQ(r.mode, Mode::fibre_tension);
  EXPECT_EQ(r.puck->iff, IffMode::A);
}

// Mode C squared into a polynomial has a root where the path runs through
// s2 = t12 = 0; that is no failure. Here the path reaches the origin at
// lambda = 1 and fails in mode C at 1 + 1/fE(0, -20, -10) = 9.5355.
TEST(Puck, NoFalseRootThroughTheOrigin) {
  FaceLoad f;
  f.stress_residual = {0, 20, 10};
  f.stress_mechanical = {0, -20, -10};
  const CriterionResult r = evaluate(Criterion::puck, f, round_strengths());
  ASSERT_TRUE(r.LF);
  EXPECT_NEAR(*r.LF, 9.535533905932736, 1e-9);
  EXPECT_EQ(r.mode, Mode::matrix_compression);
}

// With ST = Yc/2 the matrix-compression term is (s2/Yc)^2 + (t12/S)^2.
TEST(Hashin, TableByHand) {
  check_table(Criterion::hashin,
              {{{500, 0, 50}, 0.5, std::sqrt(2.0), Mode::fibre_tension},
               {{-400, 0, 50}, 0.25, 2, Mode::fibre_compression},  // tie with matrix: fibre
               {{-400, 25, 80}, 0.89, 1 / std::sqrt(0.89), Mode::matrix_tension},
               {{100, -100, 0}, 0.25, 2, Mode::matrix_compression},
               {{0, 0, 0}, 0, kInf, Mode::fibre_tension}},
              round_strengths());
}

// ST = 50 < Yc/2: the linear term ((Yc/(2 ST))^2 - 1) s2 / Yc = 0.015 s2 lowers
// the matrix-compression index below (t12/S)^2, so the index jumps where s1
// changes sign (fibre tension holds t12 in full) and only kinks where s2 does.
Strengths low_st() {
  Strengths s = round_strengths();
  s.ST = 50;
  return s;
}

TEST(Hashin, IndexEitherSideOfItsJumps) {
  const Strengths s = low_st();
  // s1 = 0 counts as tension: (0/Xt)^2 + 0.64 against 0.01 - 0.15 + 0.64.
  EXPECT_NEAR(failure_index(Criterion::hashin, {0, -10, 80}, {}, s), 0.64, 1e-15);
  EXPECT_NEAR(failure_index(Criterion::hashin, {-1e-9, -10, 80}, {}, s), 0.5, 1e-15);
  // Across s2 = 0 both matrix modes meet at (t12/S)^2.
  EXPECT_NEAR(failure_index(Criterion::hashin, {-10, 0, 80}, {}, s), 0.64, 1e-15);
  EXPECT_NEAR(failure_index(Criterion::hashin, {-10, -1e-9, 80}, {}, s), 0.64, 1e-10);
  // Matrix compression alone at -Yc is exactly 1 whatever ST; at -100 it is 1 - 1.5.
  EXPECT_NEAR(failure_index(Criterion::hashin, {-1, -200, 0}, {}, s), 1, 1e-15);
  const CriterionResult r = evaluate(Criterion::hashin, mechanical({0, -100, 0}), s);
  EXPECT_NEAR(r.FI, 0, 1e-15);  // fibre tension's 0 is the larger
  EXPECT_NEAR(r.SR, 2, 1e-12);  // s^2 - 1.5 s = 1
}

// The load path sigma = (-100 + 100 l, -75, 105 l): below l = 1 the face is in
// fibre compression and matrix compression, whose index
// 0.5625 - 1.125 + (1.05 l)^2 stays below 0.55; at l = 1 s1 reaches 0, fibre
// tension holds (1.05)^2 = 1.1025, so the first crossing is the jump at l = 1,
// not the smooth branch's root at l = 1.25 / 1.05.
TEST(Hashin, LoadFactorFindsTheJump) {
  FaceLoad f;
  f.stress_residual = {-100, -75, 0};
  f.stress_mechanical = {100, 0, 105};
  const CriterionResult r = evaluate(Criterion::hashin, f, low_st());
  ASSERT_TRUE(r.LF);
  EXPECT_NEAR(*r.LF, 1, 1e-12);
  EXPECT_EQ(r.mode, Mode::fibre_tension);
  EXPECT_LT(failure_index(Criterion::hashin, {-1e-6, -75, 105 * (1 - 1e-8)}, {}, low_st()), 0.55);
}

// Residual stresses held fixed: LF = 0 when they fail the face alone; no LF
// when the mechanical part never reaches a limit.
TEST(LoadFactor, ResidualStateAndNoFactor) {
  const Strengths s = round_strengths();
  FaceLoad failed;
  failed.stress_residual = {0, 60, 0};  // above Yt
  failed.strain_residual = {0, 0.006, 0};
  failed.stress_mechanical = {100, 0, 0};
  for (int c = 0; c < kCriteria; ++c) {
    SCOPED_TRACE(name(static_cast<Criterion>(c)));
    const CriterionResult r = evaluate(static_cast<Criterion>(c), failed, s);
    ASSERT_TRUE(r.LF);
    EXPECT_EQ(*r.LF, 0);
    EXPECT_EQ(r.mode, Mode::matrix_tension);
  }
  FaceLoad unloaded;
  unloaded.stress_residual = {0, 20, 0};
  unloaded.strain_residual = {0, 0.002, 0};
  for (int c = 0; c < kCriteria; ++c) {
    SCOPED_TRACE(name(static_cast<Criterion>(c)));
    const CriterionResult r = evaluate(static_cast<Criterion>(c), unloaded, s);
    EXPECT_FALSE(r.LF);
    EXPECT_EQ(r.mode, Mode::matrix_tension);  // named at the actual state
  }
  // Max stress with sigma2 = 20 held and 10 per unit load: (50 - 20) / 10.
  FaceLoad loaded = unloaded;
  loaded.stress_mechanical = {0, 10, 0};
  EXPECT_NEAR(*evaluate(Criterion::max_stress, loaded, s).LF, 3, 1e-15);
  // Compressive residual, tensile load: sigma2 passes through 0 on the way.
  loaded.stress_residual = {0, -150, 0};
  EXPECT_NEAR(*evaluate(Criterion::max_stress, loaded, s).LF, 20, 1e-13);
  EXPECT_NEAR(*evaluate(Criterion::tsai_hill, loaded, s).LF, 20, 1e-12);
  EXPECT_NEAR(*evaluate(Criterion::hashin, loaded, s).LF, 20, 1e-12);
}

// LF is the first lambda at which FI(sigma_res + lambda sigma_mech) reaches 1:
// a scan in steps of 1/500 up to 8 finds the first failing step, and LF must
// lie within the step before it, or touch 1 in between.
TEST(LoadFactor, AgreesWithAScanOfTheIndex) {
  std::mt19937 rng(2024);
  const double step = 1.0 / 500, reach = 8;
  int crossings = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const Strengths s = random_strengths(rng);
    FaceLoad f;
    f.stress_residual = random_state(rng, {0.6 * s.Xc, 0.8 * s.Yt, 0.6 * s.S});
    f.stress_mechanical = random_state(rng, {0.3 * s.Xt, 0.5 * s.Yc, 0.4 * s.S});
    f.strain_residual = random_state(rng, {0.6 * s.e1c, 0.8 * s.e2t, 0.6 * s.g12u});
    f.strain_mechanical = random_state(rng, {0.3 * s.e1t, 0.5 * s.e2c, 0.4 * s.g12u});
    for (int c = 0; c < kCriteria; ++c) {
      const Criterion criterion = static_cast<Criterion>(c);
      SCOPED_TRACE(testing::Message() << "trial " << trial << " " << name(criterion));
      auto index = [&](double lambda) {
        return failure_index(criterion, f.stress_residual + lambda * f.stress_mechanical,
                             f.strain_residual + lambda * f.strain_mechanical, s);
      };
      std::optional<double> scanned;
      for (double lambda = 0; lambda <= reach && !scanned; lambda += step)
        if (index(lambda) >= 1) scanned = lambda;
      const CriterionResult r = evaluate(criterion, f, s);
      if (scanned && *scanned == 0) {
        ASSERT_TRUE(r.LF);
        EXPECT_EQ(*r.LF, 0);
        continue;
      }
      if (scanned) {
        ASSERT_TRUE(r.LF);
        EXPECT_LE(*r.LF, *scanned + 1e-9);
        if (*r.LF < *scanned - step - 1e-9) {  // a touch between two steps
          EXPECT_GE(index(*r.LF), 1 - 1e-9);
        }
        EXPECT_GE(index(*r.LF * (1 + 1e-12) + 1e-15), 1 - 1e-9);
        ++crossings;
      } else if (r.LF) {
        EXPECT_TRUE(*r.LF > reach - step || index(*r.LF) >= 1 - 1e-9);
      }
    }
  }
  EXPECT_GT(crossings, 500);  // the faces do reach failure within the scan
}

// With no residual part the load factor is the strength ratio, every criterion.
TEST(LoadFactor, IsTheStrengthRatioWithoutResidualStress) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    const Strengths s = random_strengths(rng);
    const FaceLoad f = mechanical(random_state(rng, {s.Xt, s.Yt, s.S}),
                                  random_state(rng, {s.e1t, s.e2t, s.g12u}));
    for (int c = 0; c < kCriteria; ++c) {
      const CriterionResult r = evaluate(static_cast<Criterion>(c), f, s);
      if (r.SR == kInf) {
        EXPECT_FALSE(r.LF);
      } else {
        ASSERT_TRUE(r.LF);
        EXPECT_NEAR(*r.LF, r.SR, 1e-9 * r.SR) << name(static_cast<Criterion>(c));
      }
    }
  }
}

Laminate layup(const std::vector<double>& angles, double t = 0.125e-3) {
  Laminate l;
  l.materials = {t300_5208()};
  for (double a : angles) l.plies.push_back({a, t, 0, false});
  return l;
}

// The textbook lamina under combined stress (Kaw, Mechanics of Composite
// Materials, chapter 2): T300/5208 at 60 degrees under sigma_x = 2, sigma_y = -3,
// tau_xy = 4 MPa, that is sigma1 = 1.714, sigma2 = -2.714, tau12 = -4.165 MPa.
// The book prints SR = 16.33 (maximum stress and strain, shear governing),
// 16.06 (Tsai-Hill) and 22.39 (Tsai-Wu with F12* = -1/2).
TEST(PublishedExample, AngleLaminaUnderCombinedStress) {
  const double t = 1e-3;
  LoadCase load;
  load.N = Vec3(2e6, -3e6, 4e6) * t;
  const Response r = analyse(layup({60}, t), load);
  ASSERT_TRUE(r.has_failure);
  const FaceState& face = r.plies[0].faces[0];
  EXPECT_NEAR(face.stress_12.total(0), 1.714e6, 0.0005e6);
  EXPECT_NEAR(face.stress_12.total(1), -2.714e6, 0.0005e6);
  EXPECT_NEAR(face.stress_12.total(2), -4.165e6, 0.0005e6);
  const FaceFailure& failure = *face.failure;
  const auto sr = [&](Criterion c) { return failure[static_cast<int>(c)].SR; };
  EXPECT_NEAR(sr(Criterion::max_stress), 16.33, 0.005);
  EXPECT_NEAR(sr(Criterion::max_strain), 16.33, 0.005);
  EXPECT_NEAR(sr(Criterion::tsai_hill), 16.06, 0.005);
  EXPECT_NEAR(sr(Criterion::tsai_wu), 22.39, 0.005);
  EXPECT_EQ(failure[static_cast<int>(Criterion::max_stress)].mode, Mode::shear);
  EXPECT_EQ(failure[static_cast<int>(Criterion::tsai_wu)].mode, Mode::shear);
}

// [0/45/-45/90]s T300/5208 cooled from 177 to 21 degC: sigma2 = +33.18 MPa in
// every ply (worked by hand in the laminate tests) against Yt = 40 MPa, so
// maximum stress gives FI = 33.18 / 40 = 0.8294 from the cool-down alone.
TEST(PublishedExample, CureStressUsesMostOfTheTransverseStrength) {
  LoadCase cure;
  cure.temperature = 21;
  cure.cure_temperature = 177;
  const Response r = analyse(layup({0, 45, -45, 90, 90, -45, 45, 0}), cure);
  const CriterionResult& ms = (*r.plies[0].faces[0].failure)[0];
  EXPECT_NEAR(ms.FI, 0.8294, 0.00005);
  EXPECT_EQ(ms.mode, Mode::matrix_tension);
  EXPECT_FALSE(ms.LF);  // no mechanical load: no factor fails it
}

// [0/90]s under Nx = 1e5 N/m. By hand: with A11 = A22 = 2t (Q11 + Q22) and
// A12 = 4t Q12, ex = A11 / (A11^2 - A12^2) Nx; the 90-degree plies see
// sigma2 = Q12 ey + Q22 ex and fail in matrix tension at LF = 1.8714
// (maximum stress: sigma2 = Yt) or 1.8639 (maximum strain: ex = Yt / E2); all
// four of their faces tie. Discounted, they leave two 0-degree plies carrying
// sigma1 = Nx / 2t, which reaches Xt = 1500 MPa (and e1t = Xt / E1) at
// Nx = 2t Xt = 375000 N/m: LPF = 3.75 by every criterion.
TEST(PlyFailure, CrossPlyInTension) {
  LoadCase load;
  load.N = Vec3(1e5, 0, 0);
  Options options;
  options.last_ply = true;
  const Response r = analyse(layup({0, 90, 90, 0}), load, options);
  ASSERT_TRUE(r.has_failure && r.last_ply);

  const FirstPlyFailure& fpf = r.first_ply[static_cast<int>(Criterion::max_stress)];
  ASSERT_TRUE(fpf.LF);
  EXPECT_NEAR(*fpf.LF, 1.8714, 0.00005);
  EXPECT_EQ(fpf.at.ply, 2);
  EXPECT_EQ(fpf.at.face, Face::top);
  EXPECT_EQ(fpf.mode, Mode::matrix_tension);
  ASSERT_EQ(fpf.ties.size(), 3u);
  EXPECT_EQ(fpf.ties[0].ply, 2);
  EXPECT_EQ(fpf.ties[0].face, Face::bottom);
  EXPECT_EQ(fpf.ties[2].ply, 3);
  EXPECT_NEAR(*r.first_ply[static_cast<int>(Criterion::max_strain)].LF, 1.8639, 0.00005);

  for (int c = 0; c < kCriteria; ++c) {
    SCOPED_TRACE(name(static_cast<Criterion>(c)));
    const LastPlyFailure& lpf = (*r.last_ply)[c];
    ASSERT_EQ(lpf.steps.size(), 2u);
    EXPECT_EQ(lpf.steps[0].plies, (std::vector<int>{2, 3}));
    EXPECT_EQ(lpf.steps[0].modes,
              (std::vector<Mode>{Mode::matrix_tension, Mode::matrix_tension}));
    EXPECT_NEAR(lpf.steps[0].LF, *r.first_ply[c].LF, 1e-12);
    EXPECT_EQ(lpf.steps[1].plies, (std::vector<int>{1, 4}));
    EXPECT_EQ(lpf.steps[1].modes, (std::vector<Mode>{Mode::fibre_tension, Mode::fibre_tension}));
    EXPECT_NEAR(lpf.steps[1].LF, 3.75, 1e-9);
    ASSERT_TRUE(lpf.LPF);
    EXPECT_NEAR(*lpf.LPF, 3.75, 1e-9);
  }
}

// A symmetric laminate under a moment alone: the mid-plane face carries only
// the round-off of the mid-plane strain, which counts as zero, so it has no
// load factor and the outer ply fails first.
TEST(PlyFailure, MidPlaneUnderMomentsHasNoLoadFactor) {
  LoadCase load;
  load.M = Vec3(10, 3, 1);
  const Response r = analyse(layup({30, -45, 60, 60, -45, 30}), load);
  for (int c = 0; c < kCriteria; ++c) {
    SCOPED_TRACE(name(static_cast<Criterion>(c)));
    EXPECT_FALSE((*r.plies[2].faces[static_cast<int>(Face::bottom)].failure)[c].LF);
    EXPECT_FALSE((*r.plies[3].faces[static_cast<int>(Face::top)].failure)[c].LF);
    const FirstPlyFailure& fpf = r.first_ply[c];
    ASSERT_TRUE(fpf.LF);
    EXPECT_TRUE(fpf.at.ply == 1 || fpf.at.ply == 6);
  }
}

// A laminate of one orientation fails at once; without strengths nothing is evaluated.
TEST(PlyFailure, UnidirectionalFailsInOneStepAndNoStrengthsNoFailure) {
  LoadCase load;
  load.N = Vec3(0, 1e4, 0);
  Options options;
  options.last_ply = true;
  const Response r = analyse(layup({0, 0, 0}), load, options);
  const LastPlyFailure& lpf = (*r.last_ply)[static_cast<int>(Criterion::max_stress)];
  ASSERT_EQ(lpf.steps.size(), 1u);
  EXPECT_EQ(lpf.steps[0].plies, (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(*lpf.LPF, 40e6 * 0.375e-3 / 1e4, 1e-9);  // sigma2 = Ny / h reaches Yt

  Laminate bare = layup({0, 90});
  bare.materials[0].strengths.reset();
  const Response unknown = analyse(bare, load, options);
  EXPECT_FALSE(unknown.has_failure);
  EXPECT_FALSE(unknown.plies[0].faces[0].failure);
  EXPECT_FALSE(unknown.last_ply);
  // Called by itself, the discount refuses what it cannot judge rather than
  // searching for ever.
  EXPECT_THROW(last_ply_failure(Criterion::tsai_wu, bare, load), std::invalid_argument);
}

// Last-ply failure by mode with a matrix retention.
Options by_mode(double retention) {
  Options options;
  options.last_ply = true;
  options.discount = Discount::mode;
  options.matrix_retention = retention;
  return options;
}

// By mode, a ply failed across its fibres keeps them (E2, G12, nu12 times the
// retention): T300/5208 at 0 degrees, retention 0.5, worked by hand:
// nu21 = 0.14 x 5.15/181, Q11 = E1/(1 - 0.14 nu21), Q12 = 0.14 x 5.15e9/(...), ...
TEST(ModeDiscount, DegradedPlyKeepsItsFibres) {
  const Laminate l = layup({0});
  PlySection p = ply_sections(l, LoadCase{}, ply_faces(l))[0];
  degrade(p, l.materials[0], 0.5);
  EXPECT_TRUE(p.carries);
  EXPECT_NEAR(p.Q(0, 0), 181100996323.58508, 1e-3);
  EXPECT_NEAR(p.Q(0, 1), 721402311.3221264, 1e-5);
  EXPECT_NEAR(p.Q(1, 1), 5152873652.300901, 1e-5);
  EXPECT_NEAR(p.Q(2, 2), 3585000000.0, 1e-5);
}

// [0/90]s under Nx = 1e5 N/m, retention 0.1. The 90-degree plies fail first
// across their fibres and are degraded; the rebuilt laminate (worked by hand:
// A = 2t (Q(0) + Qbar(90, degraded)), eps = A^-1 N) loads the 0-degree plies
// with sigma1 = 397.75 and sigma2 = 5.993 MPa per unit factor, the degraded
// plies' fibres restraining their contraction. So they fail at Xt/sigma1 =
// 3.77124 by maximum stress, 3.21045 by Tsai-Wu (the root of its quadratic),
// and are removed; the degraded plies' fibres then carry no stress (sigma_y = 0
// in a laminate of one kind of ply), so no factor fails them and it ends.
TEST(ModeDiscount, CrossPlyDegradesThenRemoves) {
  LoadCase load;
  load.N = Vec3(1e5, 0, 0);
  Options options = by_mode(0.1);
  const Response r = analyse(layup({0, 90, 90, 0}), load, options);
  EXPECT_EQ(r.discount, Discount::mode);
  const struct {
    Criterion criterion;
    double second;
  } rows[] = {{Criterion::max_stress, 3.771240747163454}, {Criterion::tsai_wu, 3.2104455871274453}};
  for (const auto& row : rows) {
    SCOPED_TRACE(name(row.criterion));
    const LastPlyFailure& f = (*r.last_ply)[static_cast<int>(row.criterion)];
    ASSERT_EQ(f.steps.size(), 2u);
    EXPECT_EQ(f.steps[0].plies, (std::vector<int>{2, 3}));
    EXPECT_EQ(f.steps[0].degraded, (std::vector<int>{2, 3}));
    EXPECT_TRUE(f.steps[0].removed.empty());
    EXPECT_EQ(f.steps[0].LF, *r.first_ply[static_cast<int>(row.criterion)].LF);
    EXPECT_EQ(f.steps[1].removed, (std::vector<int>{1, 4}));
    EXPECT_TRUE(f.steps[1].degraded.empty());
    EXPECT_NEAR(f.steps[1].LF, row.second, 1e-9 * row.second);
    EXPECT_EQ(*f.LPF, f.steps[1].LF);
  }
  // The total discount removes the 90s outright: the 0s then contract freely
  // and Tsai-Wu fails them at Xt/sigma1 = 1.5e9 / (1e5 / 0.25e-3) = 3.75.
  options.discount = Discount::total;
  const Response total = analyse(layup({0, 90, 90, 0}), load, options);
  EXPECT_NEAR(*(*total.last_ply)[static_cast<int>(Criterion::tsai_wu)].LPF, 3.75, 1e-12);
  EXPECT_TRUE((*total.last_ply)[0].steps[0].degraded.empty());
}

// A degraded ply judged by its fibres alone that no load reaches ends the
// sequence: [0]3 under Ny alone, sigma1 = 0 throughout, but for round-off
// (Q11 eps1 + Q12 eps2 cancels but for its last digits), whose factor, far
// above 1e6 times the first step's, ends the sequence before it. Maximum strain alone
// sees the fibres shorten, eps1 = -nu12 sigma2 / E1 with the degraded
// nu12 = 0.14: they reach e1c = Xc/E1 at Xc h / (0.14 Ny) = 401.79.
TEST(ModeDiscount, NoFibreLoadEndsIt) {
  LoadCase load;
  load.N = Vec3(0, 1e4, 0);
  for (double retention : {0.0, 0.5}) {  // 0: the rest is singular; 0.5: no factor
    const Response r = analyse(layup({0, 0, 0}), load, by_mode(retention));
    for (int c = 0; c < kCriteria; ++c) {
      SCOPED_TRACE(testing::Message() << name(static_cast<Criterion>(c)) << " " << retention);
      const LastPlyFailure& f = (*r.last_ply)[c];
      const bool shortens = c == static_cast<int>(Criterion::max_strain) && retention > 0;
      ASSERT_EQ(f.steps.size(), shortens ? 2u : 1u);
      EXPECT_EQ(f.steps[0].degraded, (std::vector<int>{1, 2, 3}));
      if (shortens) {
        EXPECT_EQ(f.steps[1].removed, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(f.steps[1].modes[0], Mode::fibre_compression);
        EXPECT_NEAR(f.steps[1].LF, 1500e6 * 0.375e-3 / (0.14 * 1e4), 1e-9);
      }
    }
    EXPECT_NEAR(*(*r.last_ply)[0].LPF, 40e6 * 0.375e-3 / 1e4, 1e-9);  // Yt h / Ny
  }
}

// Bit for bit: the fast paths must not move a single digit of the output.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

// The five criteria judged together on one load path, and the load factor
// alone as last-ply failure asks for it, agree with each criterion judged by
// itself from the strengths, on random faces with zero components and
// sign changes on both sides of lambda = 1.
TEST(FastPaths, AgreeWithEachCriterionByItself) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 2000; ++trial) {
    const Strengths s = random_strengths(rng);
    const CriterionForms forms = criterion_forms(s);
    FaceLoad f;
    f.stress_residual = random_state(rng, {0.6 * s.Xc, 0.8 * s.Yt, 0.6 * s.S});
    f.stress_mechanical = random_state(rng, {0.3 * s.Xt, 0.5 * s.Yc, 0.4 * s.S});
    f.strain_residual = random_state(rng, {0.6 * s.e1c, 0.8 * s.e2t, 0.6 * s.g12u});
    f.strain_mechanical = random_state(rng, {0.3 * s.e1t, 0.5 * s.e2c, 0.4 * s.g12u});
    const FaceFailure together = evaluate(f, forms);
    for (int c = 0; c < kCriteria; ++c) {
      const Criterion criterion = static_cast<Criterion>(c);
      SCOPED_TRACE(testing::Message() << "trial " << trial << " " << name(criterion));
      const CriterionResult alone = evaluate(criterion, f, s);
      EXPECT_TRUE(same(together[c].FI, alone.FI));
      EXPECT_TRUE(same(together[c].SR, alone.SR));
      EXPECT_TRUE(same(together[c].LF, alone.LF));
      EXPECT_EQ(together[c].mode, alone.mode);
      const CriterionResult factor = load_factor(criterion, f, forms);
      EXPECT_TRUE(same(factor.LF, alone.LF));
      if (alone.LF) {
        EXPECT_EQ(factor.mode, alone.mode);
      }
    }
  }
}

// The analysis discounts plies for all five criteria side by side, sharing
// each laminate between criteria that have failed the same plies and taking
// its own faces as the first step; each criterion discounted alone from
// scratch must come to the same steps, bit for bit. Random stacks of two
// materials, some symmetric, under loads, cool-down and moisture.
TEST(FastPaths, LastPlyFailureTogetherAgreesWithEachCriterionAlone) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  const double angles[] = {0, 90, 45, -45, 30, -60};
  int steps = 0;
  for (int trial = 0; trial < 40; ++trial) {
    Laminate l;
    l.materials = {t300_5208(), t300_5208()};
    l.materials[1].E1 = 140e9;
    l.materials[1].strengths->Yt = 60e6;
    l.materials[1].strengths->F12_star = -0.2;
    const int n = 2 + static_cast<int>(rng() % 10);
    for (int k = 0; k < n; ++k)
      l.plies.push_back({angles[rng() % 6], 0.125e-3, static_cast<int>(rng() % 2), false});
    if (trial % 2 == 0)
      for (int k = n - 1; k >= 0; --k) l.plies.push_back(l.plies[k]);
    LoadCase load;
    load.N = Vec3(1e5 * u(rng), 5e4 * u(rng), trial % 3 == 0 ? 0 : 2e4 * u(rng));
    load.M = Vec3(trial % 4 == 0 ? 0 : 10 * u(rng), 5 * u(rng), u(rng));
    load.temperature = trial % 5 == 0 ? 177 : 21;
    load.cure_temperature = 177;
    load.moisture = {0.5, 0.0};
    Options options;
    options.last_ply = true;
    // Every other trial by mode, so the shared laminates of degraded plies are checked too.
    if (trial % 2 == 1) {
      options.discount = Discount::mode;
      options.matrix_retention = trial % 4 == 1 ? 0.0 : 0.2;
    }
    const Response r = analyse(l, load, options);
    ASSERT_TRUE(r.last_ply);
    for (int c = 0; c < kCriteria; ++c) {
      const Criterion criterion = static_cast<Criterion>(c);
      SCOPED_TRACE(testing::Message() << "trial " << trial << " " << name(criterion));
      const LastPlyFailure alone = last_ply_failure(criterion, l, load, options);
      const LastPlyFailure& together = (*r.last_ply)[c];
      EXPECT_TRUE(same(together.LPF, alone.LPF));
      ASSERT_EQ(together.steps.size(), alone.steps.size());
      for (std::size_t i = 0; i < alone.steps.size(); ++i) {
        EXPECT_TRUE(same(together.steps[i].LF, alone.steps[i].LF));
        EXPECT_EQ(together.steps[i].plies, alone.steps[i].plies);
        EXPECT_EQ(together.steps[i].modes, alone.steps[i].modes);
        EXPECT_EQ(together.steps[i].degraded, alone.steps[i].degraded);
        EXPECT_EQ(together.steps[i].removed, alone.steps[i].removed);
      }
      steps += static_cast<int>(alone.steps.size());
    }
  }
  EXPECT_GT(steps, 40 * kCriteria * 2);  // the discounts went some way
}

}  // namespace
}  // namespace torvisk::mech

namespace torvisk::mech {
namespace {

bool same_vec(const Vec3& a, const Vec3& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }
bool same_split(const Split& a, const Split& b) {
  return same_vec(a.total, b.total) && same_vec(a.mechanical, b.mechanical) &&
         same_vec(a.residual, b.residual) && same_vec(a.environmental, b.environmental) &&
         same_vec(a.expansional, b.expansional);
}

// Every member of two responses, bit for bit where they are numbers.
void expect_same_response(const Response& a, const Response& b) {
  EXPECT_EQ(a.thickness, b.thickness);
  EXPECT_EQ(a.z, b.z);
  EXPECT_TRUE(a.A == b.A && a.B == b.B && a.D == b.D);
  EXPECT_TRUE(a.Ap == b.Ap && a.Bp == b.Bp && a.Cp == b.Cp && a.Dp == b.Dp);
  EXPECT_EQ(a.constants.Ex, b.constants.Ex);
  EXPECT_TRUE(same_vec(a.strain_total, b.strain_total) && same_vec(a.curvature_total, b.curvature_total));
  EXPECT_EQ(a.has_failure, b.has_failure);
  ASSERT_EQ(a.plies.size(), b.plies.size());
  for (std::size_t k = 0; k < a.plies.size(); ++k)
    for (int f = 0; f < 3; ++f) {
      const FaceState& x = a.plies[k].faces[f];
      const FaceState& y = b.plies[k].faces[f];
      EXPECT_EQ(x.z, y.z);
      EXPECT_TRUE(same_split(x.strain_12, y.strain_12) && same_split(x.stress_12, y.stress_12) &&
                  same_split(x.strain_xy, y.strain_xy) && same_split(x.stress_xy, y.stress_xy))
          << "ply " << k + 1 << " face " << f;
      ASSERT_EQ(x.failure.has_value(), y.failure.has_value()) << "ply " << k + 1 << " face " << f;
      if (!x.failure) continue;
      for (int c = 0; c < kCriteria; ++c) {
        EXPECT_EQ((*x.failure)[c].FI, (*y.failure)[c].FI);
        EXPECT_EQ((*x.failure)[c].LF, (*y.failure)[c].LF);
      }
    }
  for (int c = 0; c < kCriteria; ++c) {
    EXPECT_EQ(a.first_ply[c].LF, b.first_ply[c].LF);
    EXPECT_EQ(a.first_ply[c].at.ply, b.first_ply[c].at.ply);
    EXPECT_EQ(a.first_ply[c].ties.size(), b.first_ply[c].ties.size());
  }
  EXPECT_EQ(a.discount, b.discount);
  ASSERT_EQ(a.last_ply.has_value(), b.last_ply.has_value());
  if (a.last_ply) {
    for (int c = 0; c < kCriteria; ++c) EXPECT_EQ((*a.last_ply)[c].LPF, (*b.last_ply)[c].LPF);
  }
}

// A Response kept from one case and written over by the next (as the filter
// does) holds exactly what a fresh one would: nothing of the earlier case
// stays, whether the next has more plies or fewer, strengths or none.
TEST(ReusedResponse, HoldsWhatAFreshOneWould) {
  LoadCase load;
  load.N = Vec3(2e5, -1e5, 3e4);
  load.M = Vec3(0, 5, 0);
  load.temperature = 21;
  load.cure_temperature = 177;
  Laminate no_strengths = layup({0, 45, 90});
  no_strengths.materials[0].strengths.reset();
  Options last;
  last.last_ply = true;
  Options by_mode = last;
  by_mode.discount = Discount::mode;
  by_mode.matrix_retention = 0.1;
  struct Step {
    Laminate laminate;
    Options options;
  };
  const std::vector<Step> steps = {
      {layup({0, 45, -45, 90, 90, -45, 45, 0}), last},
      {layup({0, 45, -45, 90, 90, -45, 45, 0}), by_mode},
      {no_strengths, {}},
      {layup({30, -30, 30, -30, 0, 0, 0, 0, 0, 0, 90, 90}), {}},
      {layup({0, 90}), last},
      {layup({0, 90, 0}), {}},
  };
  Response kept;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k + 1));
    analyse(steps[k].laminate, load, steps[k].options, kept);
    expect_same_response(kept, analyse(steps[k].laminate, load, steps[k].options));
  }
}

}  // namespace
}  // namespace torvisk::mech
