// Speed of the stacking-sequence search on a 16-ply problem with two load
// cases (T300/5208, the angles 0, ±45, 90), on one thread: sequences examined
// per second, reported as items per second. The target is a million symmetric
// sequences a second per core. Run: build/bench/torvisk_design_benchmark
// (-DTORVISK_BENCHMARKS=ON).
//
// Under in-plane forces a symmetric sequence's margin follows from its counts
// of each angle (the search's usual case); with a moment every sequence is
// evaluated ply by ply, as mech::analyse would, and that is shown too.
#include <benchmark/benchmark.h>

#include "cases/case_reader.h"
#include "cases/material_files.h"
#include "design/evaluation.h"
#include "design/search.h"

namespace torvisk::design {
namespace {

Problem sixteen_ply_problem(bool with_moment) {
  Problem p;
  const cases::LibraryMaterial entry =
      *cases::MaterialLibrary::standard().find("T300/5208", mech::UnitSystem::SI);
  p.material = entry.material;
  p.material.strengths = cases::resolve(entry.strengths, p.material);
  p.ply_thickness = 0.125e-3;
  p.angles = {0, 45, -45, 90};
  mech::LoadCase bending, torsion;
  bending.name = "bending";
  bending.N = mech::Vec3(400e3, 0, 50e3);
  bending.temperature = 21;
  bending.cure_temperature = 177;
  torsion.name = "torsion";
  torsion.N = mech::Vec3(0, 100e3, 30e3);
  if (with_moment) torsion.M = mech::Vec3(20, 5, 0);
  p.loads = {bending, torsion};
  return p;
}

// Every symmetric 16-ply sequence (4^8 of them) under the symmetric rule alone,
// or the far fewer that obey every rule.
void run(benchmark::State& state, bool with_moment, bool all_rules) {
  const Problem p = sixteen_ply_problem(with_moment);
  SearchOptions o;
  o.min_plies = o.max_plies = 16;
  o.top = 10;
  o.threads = 1;
  if (!all_rules) o.rules = {true, false, false, false, false};
  long long examined = 0;
  for (auto _ : state) {
    const SearchResult r = search(p, o);
    examined += r.examined;
    benchmark::DoNotOptimize(r.designs.data());
  }
  state.SetItemsProcessed(examined);
}

void BM_SymmetricSixteenPliesInPlane(benchmark::State& state) { run(state, false, false); }
BENCHMARK(BM_SymmetricSixteenPliesInPlane)->Unit(benchmark::kMillisecond);

void BM_SymmetricSixteenPliesInPlaneEveryRule(benchmark::State& state) { run(state, false, true); }
BENCHMARK(BM_SymmetricSixteenPliesInPlaneEveryRule)->Unit(benchmark::kMillisecond);

void BM_SymmetricSixteenPliesWithMoment(benchmark::State& state) { run(state, true, false); }
BENCHMARK(BM_SymmetricSixteenPliesWithMoment)->Unit(benchmark::kMillisecond);

// One evaluation of each kind, for the cost per sequence.
void BM_MarginPlyByPly(benchmark::State& state) {
  const Problem p = sixteen_ply_problem(true);
  const Evaluator e(p);
  const std::vector<int> s = {1, 2, 0, 3, 0, 1, 2, 0, 0, 2, 1, 0, 3, 0, 2, 1};
  for (auto _ : state) benchmark::DoNotOptimize(e.margin(s));
}
BENCHMARK(BM_MarginPlyByPly);

void BM_MarginOfCounts(benchmark::State& state) {
  const Problem p = sixteen_ply_problem(false);
  const Evaluator e(p);
  const int counts[4] = {6, 4, 4, 2};
  for (auto _ : state) benchmark::DoNotOptimize(e.margin_of_counts(counts));
}
BENCHMARK(BM_MarginOfCounts);

}  // namespace
}  // namespace torvisk::design

BENCHMARK_MAIN();
