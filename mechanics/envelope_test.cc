// Envelopes against shapes worked by hand (a unidirectional ply under maximum
// stress is a rectangle) and against the analysis of each ray's own load.
#include "mechanics/envelope.h"

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

#include "mechanics/failure.h"
#include "mechanics/test_materials.h"

namespace torvisk::mech {
namespace {

// One 0-degree T300/5208 ply 1 mm thick, cured at the service temperature: no
// residual stress, and sigma = N / h, sigma = 6 M / h^2 at its faces.
Laminate unidirectional() {
  Laminate l;
  l.materials = {t300_5208()};
  l.plies = {{0, 1e-3, 0, false}};
  return l;
}

LoadCase at_rest() {
  LoadCase load;
  load.name = "at rest";
  load.temperature = 21;
  load.cure_temperature = 21;
  return load;
}

EnvelopeOptions options(Resultant a, Resultant b, std::vector<Criterion> criteria = {},
                        int rays = 360) {
  EnvelopeOptions o;
  o.plane = {a, b};
  o.rays = rays;
  o.criteria = std::move(criteria);
  return o;
}

// Under Nx, Ny the ply's stress is (Nx, Ny, 0) / h, so maximum stress fails it
// on the rectangle Xt h, Xc h (x) by Yt h, Yc h (y); under Mx, My the face in
// compression fails first, the rectangle then Xc h^2/6 (Xc = Xt here) by
// Yt h^2/6 on both sides (one face is always in tension).
TEST(Envelope, UnidirectionalPlyUnderMaximumStressIsARectangle) {
  const double h = 1e-3;
  const Strengths s = *t300_5208().strengths;
  struct Row {
    Resultant a, b;
    double right, left, up, down;  // the rectangle's half-widths
  } rows[] = {
      {Resultant::Nx, Resultant::Ny, s.Xt * h, s.Xc * h, s.Yt * h, s.Yc * h},
      {Resultant::Mx, Resultant::My, s.Xc * h * h / 6, s.Xc * h * h / 6, s.Yt * h * h / 6,
       s.Yt * h * h / 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(name(row.a));
    const Envelope e =
        envelope(unidirectional(), at_rest(), options(row.a, row.b, {Criterion::max_stress}));
    ASSERT_EQ(e.curves.size(), 1u);
    ASSERT_EQ(e.curves[0].size(), 360u);
    for (const EnvelopePoint& p : e.curves[0]) {
      SCOPED_TRACE(p.phi);
      ASSERT_TRUE(p.lambda);
      // On the rectangle: the largest of the four ratios is 1.
      const double reach = std::max({p.x / row.right, -p.x / row.left, p.y / row.up, -p.y / row.down});
      EXPECT_NEAR(reach, 1, 1e-12);
    }
    // The corners by hand: along the axes the half-widths themselves.
    EXPECT_NEAR(e.curves[0][0].x, row.right, 1e-9 * row.right);
    EXPECT_NEAR(e.curves[0][90].y, row.up, 1e-9 * row.up);
    EXPECT_NEAR(e.curves[0][180].x, -row.left, 1e-9 * row.left);
    EXPECT_NEAR(e.curves[0][270].y, -row.down, 1e-9 * row.down);
    EXPECT_EQ(e.curves[0][90].x, 0);  // a quarter turn loads one component only
  }
  const Envelope e = envelope(unidirectional(), at_rest(),
                              options(Resultant::Nx, Resultant::Ny, {Criterion::max_stress}));
  EXPECT_EQ(name(e.curves[0][0].mode), std::string("fibre tension"));
  EXPECT_EQ(name(e.curves[0][90].mode), std::string("matrix tension"));
  EXPECT_EQ(name(e.curves[0][180].mode), std::string("fibre compression"));
  EXPECT_EQ(name(e.curves[0][270].mode), std::string("matrix compression"));
}

// A fixed shear below S h leaves the rectangle as it was; one above it fails
// the ply before any ray is loaded: every ray's lambda is 0, in shear.
TEST(Envelope, FixedPartIsHeldAndFailsEveryRayWhenItFailsAPly) {
  const double h = 1e-3, S = t300_5208().strengths->S;
  LoadCase load = at_rest();
  load.N = Vec3(123, 456, 0.5 * S * h);  // the plane's two are ignored
  Envelope e = envelope(unidirectional(), load,
                        options(Resultant::Nx, Resultant::Ny, {Criterion::max_stress}, 8));
  EXPECT_EQ(e.N_fixed, Vec3(0, 0, 0.5 * S * h));
  EXPECT_NEAR(e.curves[0][0].x, t300_5208().strengths->Xt * h, 1e-6);
  load.N(2) = 1.2 * S * h;
  e = envelope(unidirectional(), load, options(Resultant::Nx, Resultant::Ny, {}, 8));
  ASSERT_EQ(e.curves.size(), static_cast<std::size_t>(kCriteria));
  for (std::size_t c = 0; c < e.curves.size(); ++c)
    for (const EnvelopePoint& p : e.curves[c]) {
      SCOPED_TRACE(name(e.criteria[c]));
      ASSERT_TRUE(p.lambda);
      EXPECT_EQ(*p.lambda, 0);
      EXPECT_EQ(p.x, 0);
      EXPECT_EQ(p.at.ply, 1);
      EXPECT_EQ(p.at.face, Face::top);
    }
  EXPECT_EQ(name(e.curves[0][3].mode), std::string("shear"));
}

// [0/45/-45/90]s cooled from cure: a ray's point is the first-ply (or
// last-ply) failure that the analysis finds for the ray's own load, the fixed
// part held with the residual state; and with nothing fixed, of the ordinary
// load case that is the ray's direction.
Laminate quasi_isotropic() {
  Laminate l;
  l.materials = {t300_5208()};
  for (double angle : {0.0, 45.0, -45.0, 90.0, 90.0, -45.0, 45.0, 0.0})
    l.plies.push_back({angle, 0.125e-3, 0, false});
  return l;
}

TEST(Envelope, RayAgreesWithTheAnalysisOfItsLoad) {
  LoadCase load;
  load.name = "cooled";
  load.temperature = 21;
  load.cure_temperature = 177;
  load.N = Vec3(0, 2e4, 0);
  load.M = Vec3(0, 3, 0);
  struct Row {
    Resultant a, b;
    std::optional<Discount> last_ply;
  } rows[] = {{Resultant::Nx, Resultant::Nxy, std::nullopt},
              {Resultant::Nx, Resultant::Mx, std::nullopt},
              {Resultant::Ny, Resultant::My, Discount::total},
              {Resultant::Nxy, Resultant::Mxy, Discount::total},
              {Resultant::Nx, Resultant::Ny, Discount::mode},
              {Resultant::Mx, Resultant::Nxy, Discount::mode}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(name(row.a)) + "," + name(row.b) + (row.last_ply ? (*row.last_ply == Discount::mode ? " by mode" : " total") : ""));
    EnvelopeOptions o = options(row.a, row.b, {}, 12);
    o.last_ply = row.last_ply;
    o.matrix_retention = 0.1;
    const Envelope e = envelope(quasi_isotropic(), load, o);
    for (int k = 0; k < 12; ++k) {
      SCOPED_TRACE(k);
      LoadCase ray = load;
      ray.N_fixed = e.N_fixed;
      ray.M_fixed = e.M_fixed;
      ray.N.setZero();
      ray.M.setZero();
      const auto d = ray_direction(k, 12);
      for (int i = 0; i < 2; ++i) {
        const int r = static_cast<int>(o.plane[i]);
        (r < 3 ? ray.N : ray.M)(r % 3) = d[i];
      }
      Options analysis;
      analysis.last_ply = row.last_ply.has_value();
      analysis.discount = row.last_ply.value_or(Discount::total);
      analysis.matrix_retention = 0.1;
      const Response r = analyse(quasi_isotropic(), ray, analysis);
      for (int c = 0; c < kCriteria; ++c) {
        SCOPED_TRACE(name(static_cast<Criterion>(c)));
        const EnvelopePoint& p = e.curves[c][k];
        ASSERT_TRUE(p.lambda);
        const std::optional<double> lf =
            row.last_ply ? (*r.last_ply)[c].LPF : r.first_ply[c].LF;
        ASSERT_TRUE(lf);
        EXPECT_NEAR(*p.lambda, *lf, 1e-12 * *lf);
        EXPECT_NEAR(p.x, *lf * d[0], 1e-12 * *lf);
        EXPECT_NEAR(p.y, *lf * d[1], 1e-12 * *lf);
        if (!row.last_ply) {
          EXPECT_EQ(p.at.ply, r.first_ply[c].at.ply);
          EXPECT_EQ(p.at.face, r.first_ply[c].at.face);
          EXPECT_EQ(p.mode, r.first_ply[c].mode);
        }
      }
    }
  }
  // Nothing fixed: the ray is an ordinary load case.
  LoadCase cooled = load;
  cooled.N.setZero();
  cooled.M.setZero();
  const Envelope e = envelope(quasi_isotropic(), cooled, options(Resultant::Nx, Resultant::Ny, {}, 8));
  LoadCase ray = cooled;
  ray.N = Vec3(std::sqrt(0.5), std::sqrt(0.5), 0);
  const Response r = analyse(quasi_isotropic(), ray);
  for (int c = 0; c < kCriteria; ++c)
    EXPECT_NEAR(*e.curves[c][1].lambda, *r.first_ply[c].LF, 1e-12 * *r.first_ply[c].LF);
}

// The last-ply point names the first ply of the first step that reaches the
// LPF. Under Nx alone a cross-ply's 90-degree plies crack first, and the
// 0-degree plies carrying the rest fail at the LPF.
TEST(Envelope, LastPlyPointIsAtTheStepOfTheLargestFactor) {
  Laminate l;
  l.materials = {t300_5208()};
  for (double angle : {0.0, 90.0, 90.0, 0.0}) l.plies.push_back({angle, 0.25e-3, 0, false});
  EnvelopeOptions o = options(Resultant::Nx, Resultant::Ny, {Criterion::max_stress}, 4);
  o.last_ply = Discount::total;
  const Envelope e = envelope(l, at_rest(), o);
  const EnvelopePoint& p = e.curves[0][0];
  ASSERT_TRUE(p.lambda);
  // The 0-degree plies alone: Xt over half the thickness.
  EXPECT_NEAR(*p.lambda, t300_5208().strengths->Xt * 0.5e-3, 1e-6);
  EXPECT_EQ(p.at.ply, 1);
  EXPECT_EQ(name(p.mode), std::string("fibre tension"));
}

TEST(Envelope, PlaneNamesAndWrongRequests) {
  for (int r = 0; r < kResultants; ++r)
    EXPECT_EQ(resultant_named(name(static_cast<Resultant>(r))), static_cast<Resultant>(r));
  EXPECT_FALSE(resultant_named("nx"));
  EXPECT_FALSE(resultant_named("Nz"));
  EXPECT_THROW(envelope(unidirectional(), at_rest(), options(Resultant::Ny, Resultant::Ny)),
               std::invalid_argument);
  Laminate bare = unidirectional();
  bare.materials[0].strengths.reset();
  EXPECT_THROW(envelope(bare, at_rest(), options(Resultant::Nx, Resultant::Ny)),
               std::invalid_argument);
}

}  // namespace
}  // namespace torvisk::mech
