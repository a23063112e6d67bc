// Margins of safety and the critical margin's choice among load cases and criteria.
#include "mechanics/margins.h"

#include <gtest/gtest.h>

namespace torvisk::mech {
namespace {

// A response whose first-ply load factors are given per criterion (none: no LF).
Response with_load_factors(const std::array<std::optional<double>, kCriteria>& lf, int ply) {
  Response r;
  r.has_failure = true;
  for (int c = 0; c < kCriteria; ++c) {
    r.first_ply[c].LF = lf[c];
    r.first_ply[c].at = {ply, Face::bottom};
    r.first_ply[c].mode = Mode::matrix_tension;
  }
  return r;
}

LoadCase load(const char* name, double factor) {
  LoadCase l;
  l.name = name;
  l.factor = factor;
  return l;
}

TEST(Margin, IsTheLoadFactorOverTheFactorLessOne) {
  EXPECT_DOUBLE_EQ(*margin(3.0, 1.5), 1.0);
  EXPECT_DOUBLE_EQ(*margin(1.2, 1.5), -0.2);
  EXPECT_EQ(*margin(1.5, 1.5), 0.0);   // exactly 0: the design just holds
  EXPECT_EQ(*margin(0.0, 2.0), -1.0);  // the residual stresses alone fail it
  EXPECT_FALSE(margin(std::nullopt, 1.5));
}

TEST(CriticalMargin, SmallestOverLoadCasesAndSigningCriteria) {
  const std::optional<double> none;
  // Load case 1 (factor 1): Tsai-Wu 1.8 -> MS 0.8; Puck 1.6 -> 0.6.
  // Load case 2 (factor 1.5): Tsai-Wu 1.5 -> 0; max stress 3 -> 1; Puck none.
  const std::vector<LoadCase> loads = {load("cruise", 1.0), load("gust", 1.5)};
  const std::vector<Response> responses = {
      with_load_factors({2.0, 2.0, 2.0, 1.8, 2.0, 2.0, 1.6}, 3),
      with_load_factors({3.0, 3.0, 3.0, 1.5, 3.0, 3.0, none}, 4)};
  std::optional<CriticalMargin> c = critical_margin(loads, responses);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->load_case, 1u);
  EXPECT_EQ(c->criterion, Criterion::tsai_wu);
  EXPECT_EQ(c->MS, 0.0);
  EXPECT_EQ(c->at.ply, 4);
  EXPECT_EQ(c->at.face, Face::bottom);

  // Signed off by Puck alone: only load case 1 has a Puck margin.
  CriterionSet puck{};
  puck[static_cast<int>(Criterion::puck)] = true;
  c = critical_margin(loads, responses, puck);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->load_case, 0u);
  EXPECT_EQ(c->criterion, Criterion::puck);
  EXPECT_NEAR(c->MS, 0.6, 1e-15);

  // No signing criterion with a margin: none.
  const std::vector<Response> open = {with_load_factors({none, none, none, none, none, none, none}, 1),
                                      with_load_factors({none, none, none, none, none, none, none}, 1)};
  EXPECT_FALSE(critical_margin(loads, open));
}

// Exact ties go to the first load case, then the first criterion in the table's order.
TEST(CriticalMargin, TiesGoToTheFirstLoadCaseThenCriterion) {
  const std::vector<LoadCase> loads = {load("a", 2.0), load("b", 1.0)};
  const std::vector<Response> responses = {
      with_load_factors({4.0, 4.0, 4.0, 3.0, 3.0, 4.0, 4.0}, 1),  // Tsai-Wu and Hoffman: 0.5
      with_load_factors({1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5}, 2)};  // everything: 0.5
  const std::optional<CriticalMargin> c = critical_margin(loads, responses);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->load_case, 0u);
  EXPECT_EQ(c->criterion, Criterion::tsai_wu);
  EXPECT_EQ(c->MS, 0.5);
}

}  // namespace
}  // namespace torvisk::mech
