// Speed of the parts an engineer waits for: the whole analysis of a 50-ply
// laminate, the formatter's fields, and the report of that laminate written
// to the screen. Build with -DTORVISK_BENCHMARKS=ON (Google Benchmark, Debian
// package libbenchmark-dev), run build/bench/torvisk_benchmark.
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>

#include "analysis/analysis.h"
#include "record/fields.h"
#include "record/record_io.h"
#include "report/report.h"
#include "state/analysis_state.h"

namespace torvisk {
namespace {

// A 50-ply carbon/epoxy laminate of four orientations under loads, heat and moisture.
std::unique_ptr<AnalysisState> fifty_ply_laminate() {
  auto s = std::make_unique<AnalysisState>();
  s->ANSSYM = 'N';
  s->ANSCORE = 'N';
  s->ANSSTRN = 'N';
  s->NMAT = 1;
  const float props[kMaterialProperties] = {181.0e9f, 10.3e9f, 7.17e9f, 0.28f, 0.02e-6f, 22.5e-6f, 0.0f, 0.6f, 0.0f, 0.125e-3f};
  for (int j = 1; j <= kMaterialProperties; ++j) s->MATPROP(1, j) = props[j - 1];
  s->NPLY = 50;
  const float angles[4] = {0.0f, 45.0f, -45.0f, 90.0f};
  for (int k = 1; k <= 50; ++k) {
    s->THETA(k) = angles[k % 4];
    s->THICK(k) = 0.125e-3f;
    s->MATNO(k) = 1;
  }
  s->NMECH(1) = 1000.0f;
  s->NMECH(3) = 250.0f;
  s->MMECH(1) = 2.0f;
  s->TSERV = 20.0f;
  s->TCURE = 120.0f;
  s->MOIST(1) = 0.5f;
  return s;
}

void BM_AnalysisOfFiftyPlies(benchmark::State& state) {
  auto s = fifty_ply_laminate();
  for (auto _ : state) {
    analyse_load_case(*s);
    benchmark::DoNotOptimize(s->S12TT(50, 3));
  }
}
BENCHMARK(BM_AnalysisOfFiftyPlies);

void BM_FormatE12_4(benchmark::State& state) {
  float v = 0.15625f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_e(v, 12, 4));
    v = v * 1.37f + 1.0f;
    if (v > 1e30f) v = 0.15625f;
  }
}
BENCHMARK(BM_FormatE12_4);

// The form the record layer uses: the field written into the record's own buffer.
void BM_FormatE12_4IntoBuffer(benchmark::State& state) {
  float v = 0.15625f;
  char field[12];
  for (auto _ : state) {
    format_e(field, v, 12, 4);
    benchmark::DoNotOptimize(field);
    v = v * 1.37f + 1.0f;
    if (v > 1e30f) v = 0.15625f;
  }
}
BENCHMARK(BM_FormatE12_4IntoBuffer);

// Values as a report has them: stiffnesses, strains and stresses of both signs.
void BM_FormatE12_4ReportValues(benchmark::State& state) {
  const float values[] = {1.38e11f, 9.0e9f, -2.75e-4f, 3.1e-6f, 4.25e7f, -1.2e8f, 0.0f, 6.5e-3f};
  char field[12];
  std::size_t k = 0;
  for (auto _ : state) {
    format_e(field, values[k++ % std::size(values)], 12, 4);
    benchmark::DoNotOptimize(field);
  }
}
BENCHMARK(BM_FormatE12_4ReportValues);

void BM_FormatF7_2IntoBuffer(benchmark::State& state) {
  float v = -180.0f;
  char field[7];
  for (auto _ : state) {
    format_f(field, v, 7, 2);
    benchmark::DoNotOptimize(field);
    v += 0.37f;
    if (v > 180.0f) v = -180.0f;
  }
}
BENCHMARK(BM_FormatF7_2IntoBuffer);

void BM_ReadG20_10(benchmark::State& state) {
  float v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(read_real_field("       -0.12345E+05", 10, &v));
  }
}
BENCHMARK(BM_ReadG20_10);

// The five screen pages of the 50-ply laminate: every pause answered.
void BM_ScreenReportOfFiftyPlies(benchmark::State& state) {
  auto s = fifty_ply_laminate();
  analyse_load_case(*s);
  std::string answers(60, '\n');
  for (auto _ : state) {
    use_string_console(answers);
    SHOWMAT(*s);
    SHOWINV(*s);
    SHOWENG(*s);
    SHSTXY(*s);
    SHST12(*s);
    benchmark::DoNotOptimize(take_console_output());
  }
  use_process_console();
}
BENCHMARK(BM_ScreenReportOfFiftyPlies);

}  // namespace
}  // namespace torvisk

BENCHMARK_MAIN();
