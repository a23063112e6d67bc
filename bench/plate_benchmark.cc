// Speed of the plate for the 16-ply laminate [0/45/-45/90]2s of T300/5208 on
// a 0.5 m by 0.3 m panel, 12 terms each way: the cheap buckling factor a
// stacking search calls per candidate (D16 and D26 couple the terms, so it is
// the series' eigenvalue problem, not the closed form), the same with more
// terms, and the whole plate: buckling, ten frequencies and bending with its
// point's plies. Run: build/bench/torvisk_plate_benchmark (-DTORVISK_BENCHMARKS=ON).
#include <benchmark/benchmark.h>

#include "bench/sixteen_plies.h"
#include "mechanics/plate.h"

namespace torvisk::mech {
namespace {

using bench::sixteen_plies;

Plate panel(int terms) {
  Plate p;
  p.a = 0.5, p.b = 0.3, p.terms = terms;
  return p;
}

void BM_PlateBucklingSixteenPlies(benchmark::State& state) {
  const Laminate l = sixteen_plies(false);
  const Plate p = panel(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(plate_buckling(l, Vec3(-1e5, 0, 2e4), p));
}
BENCHMARK(BM_PlateBucklingSixteenPlies)->Arg(6)->Arg(12)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_PlateWholeSixteenPlies(benchmark::State& state) {
  Laminate l = sixteen_plies(true);
  l.materials[0].density = 1600;
  Plate p = panel(12);
  p.pressure = 1e4;
  LoadCase compression;
  compression.N = Vec3(-1e5, 0, 0);
  LoadCase shear;
  shear.N = Vec3(0, 0, 2e4);
  const std::vector<LoadCase> loads = {compression, shear};
  for (auto _ : state) benchmark::DoNotOptimize(analyse_plate(l, loads, p, UnitSystem::SI));
}
BENCHMARK(BM_PlateWholeSixteenPlies)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torvisk::mech

BENCHMARK_MAIN();
