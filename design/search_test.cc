// The search against brute force: every sequence of the angle set made here,
// judged by the rules as written out here, analysed by mech::analyse itself;
// and the search's own evaluation against mech::analyse.
#include "design/search.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "mechanics/plate.h"
#include "mechanics/test_materials.h"

namespace torvisk::design {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

mech::LoadCase load_case(const char* name, mech::Vec3 N, mech::Vec3 M = mech::Vec3::Zero()) {
  mech::LoadCase l;
  l.name = name;
  l.N = N;
  l.M = M;
  return l;
}

Problem problem(std::vector<mech::LoadCase> loads, std::vector<double> angles = {0, 45, -45, 90}) {
  Problem p;
  p.material = mech::t300_5208();
  p.ply_thickness = 0.125e-3;
  p.angles = std::move(angles);
  p.loads = std::move(loads);
  return p;
}

// The critical margin as the analysis gives it: the smallest first-ply LF of
// every criterion over the load cases, less 1 (every factor of safety 1).
double analysed_margin(const Problem& p, const std::vector<int>& stack) {
  mech::Laminate laminate;
  laminate.materials = {p.material};
  for (int a : stack) laminate.plies.push_back({p.angles[a], p.ply_thickness, 0, false});
  double margin = kInfinity;
  for (const mech::LoadCase& load : p.loads) {
    const mech::Response r = mech::analyse(laminate, load);
    for (const mech::FirstPlyFailure& f : r.first_ply)
      if (f.LF) margin = std::min(margin, *f.LF - 1);
  }
  return margin;
}

// The rules as the design guide words them, for a whole sequence.
bool rules_hold(const std::vector<double>& angles, const std::vector<int>& s, const Rules& r) {
  const int n = static_cast<int>(s.size());
  auto count = [&](auto pick) {
    int k = 0;
    for (int a : s) k += pick(angles[a]) ? 1 : 0;
    return k;
  };
  if (r.symmetric)
    for (int k = 0; k < n / 2; ++k)
      if (s[k] != s[n - 1 - k]) return false;
  if (r.balanced)
    for (double theta : angles) {
      if (theta == 0 || theta == 90 || theta == -90) continue;
      if (count([&](double x) { return x == theta; }) != count([&](double x) { return x == -theta; }))
        return false;
    }
  if (r.contiguous) {
    int run = 1;
    for (int k = 1; k < n; ++k) {
      run = s[k] == s[k - 1] ? run + 1 : 1;
      if (run > 4) return false;
    }
  }
  if (r.ten_percent) {
    auto has = [&](auto pick) {
      for (double x : angles)
        if (pick(x)) return true;
      return false;
    };
    auto zero = [](double x) { return x == 0; };
    auto pm45 = [](double x) { return x == 45 || x == -45; };
    auto ninety = [](double x) { return x == 90 || x == -90; };
    if (has(zero) && 10 * count(zero) < n) return false;
    if (has(pm45) && 10 * count(pm45) < n) return false;
    if (has(ninety) && 10 * count(ninety) < n) return false;
  }
  if (r.outer) {
    auto outer = [&](int a) { return angles[a] == 45 || angles[a] == -45; };
    if (!outer(s.front()) || !outer(s.back())) return false;
  }
  return true;
}

// A stand-in for the plate's buckling factor that the search must respect:
// a wide plate of length a buckling as a column, pi^2 D11 / (a^2 (-Nx)).
std::optional<double> column_buckling(const mech::Laminate& laminate, const mech::LoadCase& load, double) {
  if (!(load.N(0) < 0)) return std::nullopt;
  const double a = 0.05;
  const mech::Response r = mech::analyse(laminate, load);
  return 9.869604401089358 * r.D(0, 0) / (a * a * -load.N(0));
}

bool buckles(const Problem& p, const std::vector<int>& stack) {
  if (!p.buckling) return false;
  mech::Laminate laminate;
  laminate.materials = {p.material};
  for (int a : stack) laminate.plies.push_back({p.angles[a], p.ply_thickness, 0, false});
  for (const mech::LoadCase& load : p.loads)
    if (const auto lambda = p.buckling(laminate, load, 0.0); lambda && *lambda < 1) return true;
  return false;
}

struct Brute {
  long long obeying = 0;                            // over the counts looked at
  int plies = 0;                                    // the fewest that meet the loads; 0: none
  std::vector<std::pair<double, std::vector<int>>> designs;  // at that count, best first
};

// Every sequence of MIN to MAX plies, stopping after the first count with a design.
Brute brute_force(const Problem& p, const Rules& rules, int min_plies, int max_plies) {
  Brute b;
  const int angles = static_cast<int>(p.angles.size());
  for (int n = min_plies; n <= max_plies && b.plies == 0; ++n) {
    long long total = 1;
    for (int k = 0; k < n; ++k) total *= angles;
    for (long long code = 0; code < total; ++code) {
      std::vector<int> s(n);
      long long rest = code;
      for (int k = n - 1; k >= 0; --k) s[k] = static_cast<int>(rest % angles), rest /= angles;
      if (!rules_hold(p.angles, s, rules)) continue;
      ++b.obeying;
      const double m = analysed_margin(p, s);
      if (m >= 0 && !buckles(p, s)) b.designs.push_back({m, s});
    }
    if (!b.designs.empty()) b.plies = n;
  }
  std::stable_sort(b.designs.begin(), b.designs.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  return b;
}

void expect_same_answer(const Problem& p, const Rules& rules, int min_plies, int max_plies) {
  const Brute b = brute_force(p, rules, min_plies, max_plies);
  ASSERT_GT(b.plies, 0) << "the brute force finds no design";
  SearchOptions o;
  o.min_plies = min_plies;
  o.max_plies = max_plies;
  o.rules = rules;
  o.top = 1;
  const SearchResult r = search(p, o);
  ASSERT_EQ(r.designs.size(), 1u);
  const Candidate& d = r.designs[0];
  EXPECT_EQ(static_cast<int>(d.stack.size()), b.plies);
  EXPECT_EQ(r.examined, b.obeying);
  const double best = b.designs.front().first;
  EXPECT_NEAR(d.margin, best, 1e-9 * std::fabs(best));
  // The search's design is one of the brute force's best (ties differ only in round-off).
  bool among_best = false;
  for (const auto& [m, s] : b.designs)
    if (std::fabs(m - best) <= 1e-9 * std::fabs(best) && s == d.stack) among_best = true;
  EXPECT_TRUE(among_best) << layup_text(p.angles, d.stack);
}

// Each problem shows one rule at work: with the rule turned off the fewest
// plies or the best margin changes, and both answers are the brute force's.
struct RuleCase {
  const char* rule;
  bool Rules::*off;
  std::vector<mech::LoadCase> loads;
  Rules base;  // the other rules
  int max_plies;
};

TEST(Search, AgreesWithBruteForceAndEachRuleMatters) {
  Rules no_ten_no_outer;
  no_ten_no_outer.ten_percent = false;
  no_ten_no_outer.outer = false;
  const RuleCase cases[] = {
      {"symmetric", &Rules::symmetric,
       {load_case("shear", {0, 0, 40e3}), load_case("biaxial", {20e3, 20e3, 0})}, Rules{}, 7},
      {"balanced", &Rules::balanced,
       {load_case("axial", {250e3, 0, 30e3}), load_case("across", {0, 60e3, 0})}, Rules{}, 8},
      {"contiguous", &Rules::contiguous,
       {load_case("axial", {900e3, 0, 0}), load_case("none", {0, 0, 0})}, no_ten_no_outer, 12},
      {"ten-percent", &Rules::ten_percent,
       {load_case("axial", {250e3, 0, 30e3}), load_case("across", {0, 60e3, 0})}, Rules{}, 8},
      {"outer", &Rules::outer,
       {load_case("axial", {100e3, 0, 0}), load_case("bending", {0, 0, 0}, {40, 0, 0})}, Rules{}, 8},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.rule);
    const Problem p = problem(c.loads);
    Rules on = c.base, off = c.base;
    off.*(c.off) = false;
    expect_same_answer(p, on, 1, c.max_plies);
    expect_same_answer(p, off, 1, c.max_plies);
    SearchOptions o;
    o.min_plies = 1;
    o.max_plies = c.max_plies;
    o.top = 1;
    o.rules = on;
    const Candidate with = search(p, o).designs.at(0);
    o.rules = off;
    const Candidate without = search(p, o).designs.at(0);
    EXPECT_TRUE(with.stack.size() != without.stack.size() || with.margin < without.margin)
        << layup_text(p.angles, with.stack) << " against " << layup_text(p.angles, without.stack);
  }
}

// With a plate, a design must also not buckle: the compressed panel needs
// more plies (or other ones) than its strength alone asks for, and the
// search still finds the brute force's answer.
TEST(Search, BucklingMatters) {
  Problem p = problem({load_case("compression", {-60e3, 0, 5e3}), load_case("shear", {0, 0, 20e3})});
  SearchOptions o;
  o.min_plies = 1;
  o.max_plies = 10;
  o.top = 1;
  const Candidate strength_only = search(p, o).designs.at(0);
  EXPECT_FALSE(strength_only.buckling);
  p.buckling = column_buckling;
  expect_same_answer(p, Rules{}, 1, 10);
  const SearchResult r = search(p, o);
  ASSERT_EQ(r.designs.size(), 1u);
  const Candidate& with_plate = r.designs[0];
  EXPECT_EQ(strength_only.stack.size(), 7u);
  EXPECT_EQ(with_plate.stack.size(), 10u) << layup_text(p.angles, with_plate.stack);
  EXPECT_TRUE(buckles(p, strength_only.stack));
  ASSERT_TRUE(with_plate.buckling);
  EXPECT_GE(*with_plate.buckling, 1.0);
}

// The walk's cuts lose no sequence and admit no other: under every
// combination of the rules, on an angle set with an odd count allowed and an
// angle (30) without its partner, the search examines exactly the sequences
// the rules allow (loads no laminate meets keep it going to the end).
TEST(Search, ExaminesExactlyWhatTheRulesAllow) {
  const Problem p = problem({load_case("impossible", {1e9, 0, 0})}, {0, 45, -45, 90, 30});
  for (int combination = 0; combination < 32; ++combination) {
    Rules r;
    r.symmetric = combination & 1, r.balanced = combination & 2, r.contiguous = combination & 4;
    r.ten_percent = combination & 8, r.outer = combination & 16;
    long long obeying = 0;
    for (int n = 1; n <= 6; ++n) {
      long long total = 1;
      for (int k = 0; k < n; ++k) total *= 5;
      for (long long code = 0; code < total; ++code) {
        std::vector<int> s(n);
        long long rest = code;
        for (int k = n - 1; k >= 0; --k) s[k] = static_cast<int>(rest % 5), rest /= 5;
        if (rules_hold(p.angles, s, r)) ++obeying;
      }
    }
    SearchOptions o;
    o.min_plies = 1;
    o.max_plies = 6;
    o.rules = r;
    o.threads = 3;
    const SearchResult found = search(p, o);
    EXPECT_TRUE(found.designs.empty());
    EXPECT_EQ(found.examined, obeying) << "rules: " << combination;
  }
}

// The plate's single-term bound cuts the series' eigenvalue problem short
// only where the series would fail the sequence too: the same designs, with
// the same buckling factors, as asking the series of every candidate.
TEST(Search, PlateBoundLosesNoDesign) {
  Problem p = problem({load_case("compression", {-60e3, 0, 0}), load_case("biaxial", {-20e3, -20e3, 0})});
  mech::Plate plate;
  plate.a = 0.2;
  plate.b = 0.15;
  p.buckling = plate_buckling_of(plate);
  SearchOptions o;
  o.min_plies = 8;
  o.max_plies = 16;
  o.top = 12;
  o.threads = 4;
  const SearchResult bounded = search(p, o);
  p.buckling = [plate](const mech::Laminate& laminate, const mech::LoadCase& load, double) {
    return mech::plate_buckling(laminate, load.N, plate).lambda;
  };
  const SearchResult series = search(p, o);
  ASSERT_FALSE(series.designs.empty());
  ASSERT_EQ(bounded.designs.size(), series.designs.size());
  for (std::size_t k = 0; k < series.designs.size(); ++k) {
    EXPECT_EQ(bounded.designs[k].stack, series.designs[k].stack);
    EXPECT_EQ(bounded.designs[k].buckling, series.designs[k].buckling);
    EXPECT_GE(*series.designs[k].buckling, 1.0);
  }
}

// Hand-checked: the contiguous case's answer without the rule is five 0° plies,
// 0.625 mm carrying 900 kN/m at 1440 MPa against Xt = 1500 MPa: MS = 1/24.
TEST(Search, FiveZeroPliesCarryTheAxialLoad) {
  const Problem p = problem({load_case("axial", {900e3, 0, 0})});
  SearchOptions o;
  o.min_plies = 1;
  o.max_plies = 12;
  o.top = 1;
  o.rules.contiguous = o.rules.ten_percent = o.rules.outer = false;
  const SearchResult r = search(p, o);
  ASSERT_EQ(r.designs.size(), 1u);
  EXPECT_EQ(layup_text(p.angles, r.designs[0].stack), "[0/0/0/0/0]");
  EXPECT_NEAR(r.designs[0].margin, 1500.0 / 1440.0 - 1, 1e-12);
}

// The list runs by plies, then margin, and reaches larger counts until --top are found.
TEST(Search, ListRunsByPliesThenMargin) {
  const Problem p = problem({load_case("axial", {250e3, 0, 30e3}), load_case("across", {0, 60e3, 0})});
  SearchOptions o;
  o.min_plies = 1;
  o.max_plies = 12;
  o.top = 30;
  const SearchResult r = search(p, o);
  ASSERT_EQ(r.designs.size(), 30u);
  for (std::size_t k = 1; k < r.designs.size(); ++k) {
    const Candidate &a = r.designs[k - 1], &b = r.designs[k];
    ASSERT_TRUE(a.stack.size() < b.stack.size() ||
                (a.stack.size() == b.stack.size() && a.margin >= b.margin));
  }
  EXPECT_EQ(r.designs.front().stack.size(), 7u);
  EXPECT_GT(r.designs.back().stack.size(), 7u);  // 7 plies alone give too few
  for (const Candidate& d : r.designs) {
    EXPECT_TRUE(rules_hold(p.angles, d.stack, Rules{}));
    EXPECT_GE(d.margin, 0);
  }
}

TEST(Search, SameAnswerOnOneAndOnManyThreads) {
  const Problem in_plane = problem({load_case("axial", {400e3, 0, 50e3}), load_case("across", {0, 100e3, 0})});
  const Problem bending = problem({load_case("axial", {100e3, 0, 0}), load_case("bending", {0, 0, 0}, {40, 10, 0})});
  for (const auto& [p, min, max, symmetric] :
       {std::tuple{&in_plane, 14, 24, true}, {&bending, 8, 14, true}, {&in_plane, 6, 8, false}}) {
    SearchOptions o;
    o.min_plies = min;
    o.max_plies = max;
    o.top = 25;
    o.rules.symmetric = symmetric;
    o.threads = 1;
    const SearchResult one = search(*p, o);
    o.threads = 7;
    const SearchResult many = search(*p, o);
    EXPECT_EQ(one.examined, many.examined);
    ASSERT_EQ(one.designs.size(), many.designs.size());
    for (std::size_t k = 0; k < one.designs.size(); ++k) {
      EXPECT_EQ(one.designs[k].stack, many.designs[k].stack);
      EXPECT_EQ(one.designs[k].margin, many.designs[k].margin);
    }
    ASSERT_TRUE(one.best && many.best);
    EXPECT_EQ(one.best->stack, many.best->stack);
  }
}

// No design: the search says how close it came.
TEST(Search, NoDesignKeepsTheBestMargin) {
  const Problem p = problem({load_case("axial", {5e6, 0, 0})});
  SearchOptions o;
  o.min_plies = 4;
  o.max_plies = 8;
  const SearchResult r = search(p, o);
  EXPECT_TRUE(r.designs.empty());
  ASSERT_TRUE(r.best);
  EXPECT_LT(r.best->margin, 0);
  EXPECT_NEAR(r.best->margin, analysed_margin(p, r.best->stack), 1e-9);
}

TEST(Search, RefusesWhatItCannotSearch) {
  const Problem p = problem({load_case("axial", {1e3, 0, 0})});
  SearchOptions o;
  o.min_plies = 4;
  o.max_plies = 8;
  Problem empty = p;
  empty.angles.clear();
  EXPECT_THROW(search(empty, o), std::invalid_argument);
  Problem twice = p;
  twice.angles = {0, 45, 0};
  EXPECT_THROW(search(twice, o), std::invalid_argument);
  SearchOptions bad = o;
  bad.min_plies = 9;
  EXPECT_THROW(search(p, bad), std::invalid_argument);
  bad = o;
  bad.max_plies = kMaxPlies + 1;
  EXPECT_THROW(search(p, bad), std::invalid_argument);
  Problem weak = p;
  weak.material.strengths.reset();
  EXPECT_THROW(search(weak, o), std::invalid_argument);
}

// The evaluation the search runs per sequence is mech::analyse's to the last
// bit, whatever the sequence, the loads and the environment.
TEST(Evaluation, MarginIsTheAnalysisMargin) {
  mech::LoadCase hot = load_case("hot", {120e3, -40e3, 25e3}, {15, -5, 3});
  hot.temperature = 120;
  hot.cure_temperature = 177;
  hot.moisture = {0.5};
  const Problem p = problem({hot, load_case("moment", {0, 0, 0}, {0, 30, 0}),
                             load_case("in-plane", {50e3, 50e3, 0})},
                            {0, 30, -30, 45, -45, 90});
  const Evaluator e(p);
  std::mt19937 random(24);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<int> s(1 + random() % 24);
    for (int& a : s) a = static_cast<int>(random() % p.angles.size());
    if (trial % 2 == 0)  // symmetric too: curvature-free load cases take the shortcut
      for (std::size_t k = 0; k < s.size() / 2; ++k) s[s.size() - 1 - k] = s[k];
    SCOPED_TRACE(layup_text(p.angles, s));
    EXPECT_EQ(e.margin(s), analysed_margin(p, s));
  }
}

// With factors of safety and a sign-off set, the margin is the critical margin
// of the case as the margins of safety give it.
TEST(Evaluation, MarginIsTheCriticalMarginOfTheCase) {
  mech::LoadCase gust = load_case("gust", {80e3, 20e3, 15e3}, {4, 0, 1});
  gust.factor = 1.5;
  mech::LoadCase hot = load_case("hot", {20e3, 0, 0});
  hot.temperature = 120;
  hot.cure_temperature = 177;
  hot.factor = 1.25;
  Problem p = problem({gust, hot});
  p.criteria = {};
  p.criteria[static_cast<int>(mech::Criterion::tsai_wu)] = true;
  p.criteria[static_cast<int>(mech::Criterion::puck)] = true;
  const Evaluator e(p);
  std::mt19937 random(11);
  for (int trial = 0; trial < 100; ++trial) {
    std::vector<int> s(2 + random() % 16);
    for (int& a : s) a = static_cast<int>(random() % p.angles.size());
    SCOPED_TRACE(layup_text(p.angles, s));
    const std::optional<mech::CriticalMargin> c = critical_margin(p, laminate_of(p, s));
    ASSERT_TRUE(c);
    EXPECT_EQ(e.margin(s), c->MS);
  }
}

// A symmetric sequence under in-plane forces, with its thermal and moisture
// residual stresses: the margin from its counts is the analysis's to round-off.
TEST(Evaluation, MarginOfCountsIsTheAnalysisMargin) {
  mech::LoadCase hot = load_case("hot", {120e3, -40e3, 25e3});
  hot.temperature = 20;
  hot.cure_temperature = 177;
  hot.moisture = {0.8};
  const Problem p = problem({hot, load_case("compression", {-200e3, 0, 0})});
  const Evaluator e(p);
  ASSERT_TRUE(e.in_plane());
  std::mt19937 random(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<int> half(1 + random() % 10);
    for (int& a : half) a = static_cast<int>(random() % p.angles.size());
    std::vector<int> s = half;
    if (trial % 3 == 0) s.push_back(static_cast<int>(random() % p.angles.size()));
    s.insert(s.end(), half.rbegin(), half.rend());
    int counts[kMaxAngles] = {};
    for (int a : s) ++counts[a];
    SCOPED_TRACE(layup_text(p.angles, s));
    const double expected = analysed_margin(p, s);
    EXPECT_NEAR(e.margin_of_counts(counts), expected, 1e-12 * std::fabs(expected + 1));
  }
}

TEST(Layup, ShorthandWhereItCanSayIt) {
  const std::vector<double> angles = {0, 45, -45, 90, 22.5};
  EXPECT_EQ(layup_text(angles, {1, 2, 0, 3, 3, 0, 2, 1}), "[45/-45/0/90]s");
  EXPECT_EQ(layup_text(angles, {1, 2, 0, 2, 1}), "[45/-45/0/-45/45]");
  EXPECT_EQ(layup_text(angles, {1, 4, 0}), "[45/22.5/0]");
}

// The walk's cuts and the rules' definition agree on every sequence.
TEST(Rules, ObeysAsWritten) {
  const std::vector<double> angles = {0, 45, -45, 90, 30};
  std::mt19937 random(3);
  for (int trial = 0; trial < 5000; ++trial) {
    std::vector<int> s(1 + random() % 12);
    for (int& a : s) a = static_cast<int>(random() % angles.size());
    if (trial % 2) for (std::size_t k = 0; k < s.size() / 2; ++k) s[s.size() - 1 - k] = s[k];
    Rules r;
    r.symmetric = random() % 2, r.balanced = random() % 2, r.contiguous = random() % 2;
    r.ten_percent = random() % 2, r.outer = random() % 2;
    bool expected = rules_hold(angles, s, r);
    // 30 has no -30 in the set: balanced forbids it outright.
    if (r.balanced)
      for (int a : s) expected = expected && a != 4;
    EXPECT_EQ(obeys(angles, s, r), expected);
  }
}

}  // namespace
}  // namespace torvisk::design
