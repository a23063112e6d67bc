// Speed of the double-precision mechanics for one 16-ply load case: the
// laminate theory to every face in both axes, then the five criteria with
// first-ply failure, then last-ply failure, one criterion and all five. Run:
// build/mechanics/torvisk_mechanics_benchmark (built when Google Benchmark is installed).
#include <benchmark/benchmark.h>

#include "mechanics/failure.h"
#include "mechanics/laminate.h"
#include "mechanics/mechanics.h"

namespace torvisk::mech {
namespace {

// [0/45/-45/90]2s T300/5208 under in-plane loads, a moment, cool-down and moisture.
Laminate sixteen_plies(bool with_strengths) {
  Material m;
  m.name = "T300/5208";
  m.E1 = 181e9;
  m.E2 = 10.3e9;
  m.G12 = 7.17e9;
  m.nu12 = 0.28;
  m.alpha1 = 0.02e-6;
  m.alpha2 = 22.5e-6;
  m.beta2 = 0.6;
  if (with_strengths) {
    Strengths s;
    s.Xt = 1500e6;
    s.Xc = 1500e6;
    s.Yt = 40e6;
    s.Yc = 246e6;
    s.S = 68e6;
    s.ST = s.Yc / 2;
    s.e1t = s.Xt / m.E1;
    s.e1c = s.Xc / m.E1;
    s.e2t = s.Yt / m.E2;
    s.e2c = s.Yc / m.E2;
    s.g12u = s.S / m.G12;
    m.strengths = s;
  }
  Laminate l;
  l.materials = {m};
  const double half[8] = {0, 45, -45, 90, 0, 45, -45, 90};
  for (int k = 0; k < 8; ++k) l.plies.push_back({half[k], 0.125e-3, 0, false});
  for (int k = 7; k >= 0; --k) l.plies.push_back({half[k], 0.125e-3, 0, false});
  return l;
}

LoadCase sixteen_ply_load() {
  LoadCase load;
  load.N = Vec3(1e5, -2e4, 5e3);
  load.M = Vec3(5, 1, 0.5);
  load.temperature = 21;
  load.cure_temperature = 177;
  load.moisture = {0.5};
  return load;
}

void BM_AnalyseSixteenPlies(benchmark::State& state) {
  const Laminate l = sixteen_plies(false);
  const LoadCase load = sixteen_ply_load();
  for (auto _ : state) benchmark::DoNotOptimize(analyse(l, load));
}
BENCHMARK(BM_AnalyseSixteenPlies);

void BM_AnalyseSixteenPliesWithFirstPlyFailure(benchmark::State& state) {
  const Laminate l = sixteen_plies(true);
  const LoadCase load = sixteen_ply_load();
  for (auto _ : state) benchmark::DoNotOptimize(analyse(l, load));
}
BENCHMARK(BM_AnalyseSixteenPliesWithFirstPlyFailure);

void BM_AnalyseSixteenPliesWithLastPlyFailure(benchmark::State& state) {
  const Laminate l = sixteen_plies(true);
  const LoadCase load = sixteen_ply_load();
  Options options;
  options.last_ply = true;
  for (auto _ : state) benchmark::DoNotOptimize(analyse(l, load, options));
}
BENCHMARK(BM_AnalyseSixteenPliesWithLastPlyFailure);

void BM_LastPlyFailureOneCriterion(benchmark::State& state) {
  const Laminate l = sixteen_plies(true);
  const LoadCase load = sixteen_ply_load();
  const Criterion c = static_cast<Criterion>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(last_ply_failure(c, l, load));
  state.SetLabel(name(c));
}
BENCHMARK(BM_LastPlyFailureOneCriterion)->DenseRange(0, kCriteria - 1);

// The five criteria's discounts side by side, from the ply sections up, without
// an analysis to lend them its first step.
void BM_LastPlyFailureAllCriteria(benchmark::State& state) {
  const Laminate l = sixteen_plies(true);
  const LoadCase load = sixteen_ply_load();
  for (auto _ : state) {
    const std::vector<PlySection> sections = ply_sections(l, load, ply_faces(l));
    benchmark::DoNotOptimize(last_ply_failures(l, load, sections, material_forms(l)));
  }
}
BENCHMARK(BM_LastPlyFailureAllCriteria);

}  // namespace
}  // namespace torvisk::mech

BENCHMARK_MAIN();
