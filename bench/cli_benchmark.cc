// The filter's line, piece by piece: reading a 16-ply JSON case, its
// analysis, and the summary and full JSON lines, so cli_throughput.sh's
// figure can be split between the rooms.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "cases/case_reader.h"
#include "mechanics/mechanics.h"
#include "results/results.h"

namespace {

const std::string kLine =
    R"({"units": "SI", "title": "case 1", "materials": {"cf": {"library": "T300/5208"}}, )"
    R"("laminate": {"layup": "[0/±30/90]2s"}, "load": [{"N": [1000, -70, 0], "M": [0, 1.5, 0], )"
    R"("temperature": 21, "cure_temperature": 177}]})";

void BM_ReadJsonCase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(torvisk::cases::read_case_json(kLine, "-", 1));
}
BENCHMARK(BM_ReadJsonCase);

void BM_Analyse(benchmark::State& state) {
  const torvisk::cases::Case c = torvisk::cases::read_case_json(kLine, "-", 1);
  for (auto _ : state) benchmark::DoNotOptimize(torvisk::mech::analyse(c.laminate, c.loads[0]));
}
BENCHMARK(BM_Analyse);

void write_line(benchmark::State& state, bool summary) {
  const torvisk::cases::Case c = torvisk::cases::read_case_json(kLine, "-", 1);
  const torvisk::mech::Response r = torvisk::mech::analyse(c.laminate, c.loads[0]);
  torvisk::results::Document doc;
  doc.units = c.units;
  doc.laminate = &c.laminate;
  doc.layup = c.layup;
  doc.loads = {&c.loads[0]};
  doc.responses = {&r};
  torvisk::results::WriteOptions options;
  options.summary = summary;
  std::ostringstream out;
  for (auto _ : state) {
    out.str("");
    torvisk::results::write_json_line(out, doc, options);
  }
}
void BM_WriteSummaryLine(benchmark::State& state) { write_line(state, true); }
void BM_WriteFullLine(benchmark::State& state) { write_line(state, false); }
BENCHMARK(BM_WriteSummaryLine);
BENCHMARK(BM_WriteFullLine);

}  // namespace

BENCHMARK_MAIN();
