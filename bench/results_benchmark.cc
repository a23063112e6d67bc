// Speed of the result writers for one 16-ply load case with strengths (the
// filter's unit of work): the full JSON line, the --summary line, the indented
// JSON and the CSV rows. Run: build/results/torvisk_results_benchmark (built
// when Google Benchmark is installed).
#include <sstream>

#include <benchmark/benchmark.h>

#include "mechanics/mechanics.h"
#include "results/results.h"

namespace torvisk::results {
namespace {

// [0/45/-45/90]2s T300/5208 with strengths, under in-plane loads, a moment,
// cool-down and moisture: every ply face carries stresses and failure values.
mech::Laminate sixteen_plies() {
  mech::Material m;
  m.name = "T300/5208";
  m.E1 = 181e9;
  m.E2 = 10.3e9;
  m.G12 = 7.17e9;
  m.nu12 = 0.28;
  m.alpha1 = 0.02e-6;
  m.alpha2 = 22.5e-6;
  m.beta2 = 0.6;
  mech::Strengths s;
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
  mech::Laminate l;
  l.materials = {m};
  const double half[8] = {0, 45, -45, 90, 0, 45, -45, 90};
  for (int k = 0; k < 8; ++k) l.plies.push_back({half[k], 0.125e-3, 0, false});
  for (int k = 7; k >= 0; --k) l.plies.push_back({half[k], 0.125e-3, 0, false});
  return l;
}

mech::LoadCase sixteen_ply_load() {
  mech::LoadCase load;
  load.name = "combined";
  load.N = mech::Vec3(1e5, -2e4, 5e3);
  load.M = mech::Vec3(5, 1, 0.5);
  load.temperature = 21;
  load.cure_temperature = 177;
  load.moisture = {0.5};
  return load;
}

struct SixteenPlyCase {
  mech::Laminate laminate = sixteen_plies();
  mech::LoadCase load = sixteen_ply_load();
  mech::Response response = mech::analyse(laminate, load);
  Document document() const {
    Document d;
    d.title = "16 plies, combined load";
    d.laminate = &laminate;
    d.layup = "[0/45/-45/90]2s";
    d.loads = {&load};
    d.responses = {&response};
    return d;
  }
};

// Writes over the start of one stream, as the filter writes into stdout's buffer: the text is
// copied each time, but the stream never grows again.
template <typename Write>
void run(benchmark::State& state, const WriteOptions& options, Write write) {
  const SixteenPlyCase c;
  const Document doc = c.document();
  std::ostringstream out(std::string(size_t(1) << 20, ' '));
  size_t bytes = 0;
  for (auto _ : state) {
    out.seekp(0);
    write(out, doc, options);
    bytes = out.tellp();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["bytes"] = bytes;
}

void BM_JsonLineFull(benchmark::State& state) { run(state, {}, write_json_line); }
BENCHMARK(BM_JsonLineFull);

void BM_JsonLineSummary(benchmark::State& state) {
  WriteOptions options;
  options.summary = true;
  run(state, options, write_json_line);
}
BENCHMARK(BM_JsonLineSummary);

void BM_JsonIndented(benchmark::State& state) { run(state, {}, write_json); }
BENCHMARK(BM_JsonIndented);

void BM_Csv(benchmark::State& state) { run(state, {}, write_csv); }
BENCHMARK(BM_Csv);

}  // namespace
}  // namespace torvisk::results

BENCHMARK_MAIN();
