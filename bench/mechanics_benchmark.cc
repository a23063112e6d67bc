// Speed of the double-precision mechanics for one 16-ply load case: the
// laminate theory to every face in both axes, then every criterion with
// first-ply failure, then last-ply failure (by total discount and by mode),
// one criterion and all of them; each criterion alone over the 32 judged
// faces, so the cost of each (Hoffman's and Puck's beside the others') shows;
// and an envelope of 360 rays. Run:
// build/bench/torvisk_mechanics_benchmark (-DTORVISK_BENCHMARKS=ON).
#include <benchmark/benchmark.h>

#include "bench/sixteen_plies.h"
#include "mechanics/envelope.h"
#include "mechanics/failure.h"
#include "mechanics/laminate.h"
#include "mechanics/mechanics.h"

namespace torvisk::mech {
namespace {

using bench::sixteen_plies;
using bench::sixteen_ply_load;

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

// The mode discount: matrix failures degrade a ply, which is judged on.
void BM_AnalyseSixteenPliesWithLastPlyFailureByMode(benchmark::State& state) {
  const Laminate l = sixteen_plies(true);
  const LoadCase load = sixteen_ply_load();
  Options options;
  options.last_ply = true;
  options.discount = Discount::mode;
  options.matrix_retention = 0.1;
  for (auto _ : state) benchmark::DoNotOptimize(analyse(l, load, options));
}
BENCHMARK(BM_AnalyseSixteenPliesWithLastPlyFailureByMode);

// One criterion, FI, SR, LF and mode, at the top and bottom face of every ply.
void BM_CriterionAtEveryFace(benchmark::State& state) {
  const Laminate l = sixteen_plies(true);
  const LoadCase load = sixteen_ply_load();
  const Response r = analyse(l, load);
  const CriterionForms forms = *material_forms(l)[0];
  std::vector<FaceLoad> faces;
  for (const PlyResponse& p : r.plies)
    for (Face f : {Face::top, Face::bottom}) {
      const FaceState& face = p.faces[static_cast<int>(f)];
      FaceLoad fl;
      fl.stress_residual = face.stress_12.residual;
      fl.stress_mechanical = face.stress_12.mechanical;
      fl.strain_residual = face.strain_12.residual;
      fl.strain_mechanical = face.strain_12.mechanical;
      faces.push_back(fl);
    }
  const Criterion c = static_cast<Criterion>(state.range(0));
  for (auto _ : state)
    for (const FaceLoad& f : faces) benchmark::DoNotOptimize(evaluate(c, f, forms));
  state.SetLabel(name(c));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(faces.size()));
}
BENCHMARK(BM_CriterionAtEveryFace)->DenseRange(0, kCriteria - 1);

// Every criterion's discounts side by side, from the ply sections up, without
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

// An envelope of 360 rays with every criterion in the plane Nx, Ny about the
// 16-ply load case (its other resultants and the cool-down held): first-ply
// failure, then last-ply failure by the total discount and by mode, which
// rebuild the laminate ray by ray.
void BM_EnvelopeSixteenPlies(benchmark::State& state) {
  const Laminate l = sixteen_plies(true);
  const LoadCase load = sixteen_ply_load();
  EnvelopeOptions options;
  options.rays = 360;
  if (state.range(0) > 0) options.last_ply = state.range(0) == 1 ? Discount::total : Discount::mode;
  for (auto _ : state) benchmark::DoNotOptimize(envelope(l, load, options));
  state.SetLabel(state.range(0) == 0 ? "first-ply" : state.range(0) == 1 ? "last-ply" : "last-ply by mode");
}
BENCHMARK(BM_EnvelopeSixteenPlies)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace torvisk::mech

BENCHMARK_MAIN();
