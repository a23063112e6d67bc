// Speed of the result writers for one 16-ply load case with strengths (the
// filter's unit of work): the full JSON line, the --summary line, the indented
// JSON and the CSV rows. Run: build/bench/torvisk_results_benchmark
// (-DTORVISK_BENCHMARKS=ON).
#include <sstream>

#include <benchmark/benchmark.h>

#include "bench/sixteen_plies.h"
#include "mechanics/mechanics.h"
#include "results/results.h"

namespace torvisk::results {
namespace {

using bench::sixteen_plies;
using bench::sixteen_ply_load;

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
