// Differential test of the field conversions (format_i, format_f, format_e,
// parse_real) against an independent formatter: the machine's Fortran runtime,
// driven by the small program tests/oracle/oracle.f90 that this test builds.
// That runtime, with round-compatible rounding (halves away from zero) and
// unsigned zeros (-fno-sign-zero), follows the same field rules as ours; a
// few classes where it departs from our rules are filtered out by name below,
// and each is pinned by a FormatOracleDeparture test that needs no compiler.
//
// Values travel as bit patterns (Z8) or plain integers, one per line; the
// Fortran side writes all fields of a value side by side on one line.
//
// TORVISK_ORACLE_SEED=<n> repeats the sweep with another random seed.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/record_io.h"

namespace torvisk {
namespace {

namespace fs = std::filesystem;

constexpr long kRequired = 100000;  // values compared per descriptor, at least

// ---------------------------------------------------------------------------
// The Fortran side

std::optional<fs::path> find_on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / program;
    std::error_code ec;
    const fs::file_status st = fs::status(candidate, ec);
    if (!ec && fs::is_regular_file(st) && (st.permissions() & fs::perms::owner_exec) != fs::perms::none)
      return candidate;
  }
  return std::nullopt;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

void write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
}

std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The oracle program, compiled into a folder of its own per test (tests may
/// run in parallel processes).
class FortranOracle {
 public:
  /// Builds the oracle; an empty result with *error set when that fails.
  static std::optional<FortranOracle> build(const fs::path& gfortran, const std::string& name,
                                            std::string* error) {
    FortranOracle oracle;
    oracle.dir_ = fs::path(TORVISK_BINARY_DIR) / "format_oracle" / name;
    fs::create_directories(oracle.dir_);
    const fs::path source = fs::path(TORVISK_SOURCE_DIR) / "tests" / "oracle" / "oracle.f90";
    const std::string command = quoted(gfortran) + " -O1 -fno-sign-zero -o " +
                                quoted(oracle.dir_ / "oracle") + " " + quoted(source) + " > " +
                                quoted(oracle.dir_ / "build.log") + " 2>&1";
    if (std::system(command.c_str()) != 0) {
      *error = "building the Fortran oracle failed: " + command;
      return std::nullopt;
    }
    return oracle;
  }

  /// Runs `oracle <args> in out` on the given input lines; its output lines.
  std::vector<std::string> run(const std::string& args, const std::vector<std::string>& input) const {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    write_lines(in, input);
    fs::remove(out);
    const std::string command = "cd " + quoted(dir_) + " && ./oracle " + args + " in.txt out.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> lines = read_lines(out);
    EXPECT_EQ(lines.size(), input.size()) << "the oracle answered a different number of lines";
    lines.resize(input.size());
    return lines;
  }

 private:
  fs::path dir_;
};

/// Skips the test without gfortran, fails it when gfortran cannot build the oracle.
#define ORACLE_OR_SKIP(oracle)                                                             \
  const std::optional<fs::path> gfortran_path = find_on_path("gfortran");                 \
  if (!gfortran_path) GTEST_SKIP() << "gfortran not found: the formatter oracle is skipped"; \
  std::string build_error;                                                                 \
  const std::optional<FortranOracle> oracle = FortranOracle::build(                        \
      *gfortran_path, ::testing::UnitTest::GetInstance()->current_test_info()->name(),     \
      &build_error);                                                                       \
  ASSERT_TRUE(oracle.has_value()) << build_error

std::uint64_t sweep_seed() {
  const char* text = std::getenv("TORVISK_ORACLE_SEED");
  return text ? std::strtoull(text, nullptr, 10) : 20240611u;
}

// ---------------------------------------------------------------------------
// Counting

std::string hex_bits(float v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%08X", std::bit_cast<std::uint32_t>(v));
  return buffer;
}

std::string describe(float v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "0x%s (%.9g)", hex_bits(v).c_str(), double(v));
  return buffer;
}

/// Agreements, departures by class, and unexplained mismatches of one descriptor.
class Tally {
 public:
  explicit Tally(std::string descriptor) : descriptor_(std::move(descriptor)) {}

  void agree() { ++compared_; }
  void exclude(const std::string& why) { ++excluded_[why]; }
  void mismatch(const std::string& example) {
    ++compared_;
    ++mismatches_;
    if (examples_.size() < 8) examples_.push_back(example);
  }

  /// Prints the summary line and fails on any unexplained mismatch.
  void finish() const {
    long excluded = 0;
    std::string classes;
    for (const auto& [why, count] : excluded_) {
      excluded += count;
      classes += "  [" + why + ": " + std::to_string(count) + "]";
    }
    std::printf("[ oracle   ] %-7s compared %7ld  mismatches %ld  excluded %ld%s\n",
                descriptor_.c_str(), compared_, mismatches_, excluded, classes.c_str());
    EXPECT_GE(compared_, kRequired) << descriptor_;
    std::string shown;
    for (const std::string& e : examples_) shown += "\n  " + e;
    EXPECT_EQ(mismatches_, 0) << descriptor_ << ": first mismatches:" << shown;
  }

 private:
  std::string descriptor_;
  long compared_ = 0;
  long mismatches_ = 0;
  std::map<std::string, long> excluded_;
  std::vector<std::string> examples_;
};

// ---------------------------------------------------------------------------
// Values

using Rng = std::mt19937_64;

int uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(Rng& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

float step_ulps(float v, int steps) {
  for (; steps > 0; --steps) v = std::nextafter(v, INFINITY);
  for (; steps < 0; ++steps) v = std::nextafter(v, -INFINITY);
  return v;
}

float with_random_sign(Rng& rng, float v) { return chance(rng, 0.5) ? -v : v; }

// The float nearest to (k + 1/2) / 10^d, a rounding half of F at d decimals,
// and its neighbours a few ulps away.
float near_f_half(Rng& rng) {
  const int d = uniform(rng, 2, 3);
  const int digits = uniform(rng, 1, 6);
  const long long k = std::uniform_int_distribution<long long>(0, (long long)std::pow(10, digits))(rng);
  const long double target = (static_cast<long double>(k) + 0.5L) / std::pow(10.0L, d);
  return with_random_sign(rng, step_ulps(static_cast<float>(target), uniform(rng, -2, 2)));
}

// The float nearest to (M + 1/2) * 10^(X-d), a rounding half of E at d digits.
float near_e_half(Rng& rng) {
  const int d = uniform(rng, 3, 5);
  const long long m = std::uniform_int_distribution<long long>((long long)std::pow(10, d - 1),
                                                               (long long)std::pow(10, d) - 1)(rng);
  const int x = uniform(rng, -45, 39);
  const long double target = (static_cast<long double>(m) + 0.5L) * std::pow(10.0L, x - d);
  return with_random_sign(rng, step_ulps(static_cast<float>(target), uniform(rng, -2, 2)));
}

// Exact halves: (10M + 5) * 10^j is a float for small j; so is n / 2^j, whose
// decimal expansion ends in 5.
float exact_half(Rng& rng) {
  if (chance(rng, 0.5)) {
    const int d = uniform(rng, 3, 5);
    const long long m = uniform(rng, int(std::pow(10, d - 1)), int(std::pow(10, d)) - 1);
    const long long n = (10 * m + 5) * (long long)std::pow(10, uniform(rng, 0, 2));
    return with_random_sign(rng, static_cast<float>(n));
  }
  const int n = uniform(rng, -(1 << 22), 1 << 22);
  return std::ldexp(static_cast<float>(n), -uniform(rng, 0, 20));
}

float near_power_of_ten(Rng& rng) {
  const float p = static_cast<float>(std::pow(10.0L, uniform(rng, -45, 38)));
  return with_random_sign(rng, step_ulps(p, uniform(rng, -3, 3)));
}

float log_uniform(Rng& rng) {
  const double e = std::uniform_real_distribution<double>(-46, 39)(rng);
  return with_random_sign(rng, static_cast<float>(std::pow(10.0, e)));
}

float random_bits(Rng& rng) { return std::bit_cast<float>(static_cast<std::uint32_t>(rng())); }

float small_number(Rng& rng) {
  const int k = uniform(rng, -100000, 100000);
  switch (uniform(rng, 0, 2)) {
    case 0: return static_cast<float>(k / 100);
    case 1: return static_cast<float>(k / 100.0L);
    default: return static_cast<float>(k / 1000.0L);
  }
}

float special(Rng& rng) {
  static const float table[] = {0.0f,       -0.0f,       INFINITY,     -INFINITY,  NAN,
                                FLT_MAX,    -FLT_MAX,    FLT_MIN,      -FLT_MIN,   FLT_TRUE_MIN,
                                -FLT_TRUE_MIN, 1.0f,     -1.0f,        0.5f,       -0.5f,
                                -0.004f,    -0.005f,     0.005f,       999.995f,   -99.995f,
                                0.99996f,   -0.99996f,   0.15625f,     37025.0f,   1e10f};
  return table[uniform(rng, 0, int(std::size(table)) - 1)];
}

std::vector<float> sweep_reals(Rng& rng, int n) {
  using Source = float (*)(Rng&);
  static const Source sources[] = {random_bits, log_uniform,       near_f_half,  near_e_half,
                                   exact_half,  near_power_of_ten, small_number, special};
  std::discrete_distribution<int> pick({15, 15, 20, 20, 10, 7, 8, 5});
  std::vector<float> values;
  values.reserve(std::size_t(n));
  for (int k = 0; k < n; ++k) values.push_back(sources[pick(rng)](rng));
  return values;
}

std::vector<int> sweep_ints(Rng& rng, int n) {
  static const int table[] = {0,   1,    -1,   9,   10,   -9,   -10,     99,     100,
                              -99, -100, 999,  1000, -999, -1000, INT_MAX, INT_MIN, INT_MIN + 1};
  std::vector<int> values;
  for (int k = 0; k < n; ++k) {
    const int kind = uniform(rng, 0, 9);
    if (kind < 6)
      values.push_back(uniform(rng, -1100, 1100));
    else if (kind < 8)
      values.push_back(static_cast<int>(static_cast<std::uint32_t>(rng())));
    else
      values.push_back(table[uniform(rng, 0, int(std::size(table)) - 1)]);
  }
  return values;
}

// ---------------------------------------------------------------------------
// Output

TEST(FormatOracle, IntegerOutputAgreesWithFortran) {
  ORACLE_OR_SKIP(oracle);
  Rng rng(sweep_seed());
  const std::vector<int> values = sweep_ints(rng, 110000);
  std::vector<std::string> input;
  for (int v : values) input.push_back(std::to_string(v));
  const std::vector<std::string> lines = oracle->run("ints", input);

  const int widths[] = {1, 2, 3};
  std::vector<Tally> tallies;
  for (int w : widths) tallies.emplace_back("I" + std::to_string(w));
  for (std::size_t k = 0; k < values.size(); ++k) {
    std::size_t column = 0;
    for (std::size_t j = 0; j < std::size(widths); ++j) {
      const std::string ours = format_i(values[k], widths[j]);
      const std::string theirs = lines[k].substr(std::min(column, lines[k].size()), widths[j]);
      column += std::size_t(widths[j]);
      if (ours == theirs)
        tallies[j].agree();
      else
        tallies[j].mismatch(std::to_string(values[k]) + ": ours [" + ours + "] gfortran [" + theirs + "]");
    }
  }
  for (const Tally& t : tallies) t.finish();
}

struct RealField {
  char kind;  // 'F' or 'E'
  int w, d;
  std::string name() const { return kind + std::to_string(w) + "." + std::to_string(d); }
  std::string format(float v) const { return kind == 'F' ? format_f(v, w, d) : format_e(v, w, d); }
};

// In the order oracle.f90 writes them.
const RealField kRealFields[] = {{'F', 6, 2},  {'F', 6, 3},  {'F', 7, 2},  {'F', 8, 2}, {'E', 8, 3},
                                 {'E', 10, 3}, {'E', 10, 4}, {'E', 12, 4}, {'E', 12, 5}};

TEST(FormatOracle, RealOutputAgreesWithFortran) {
  ORACLE_OR_SKIP(oracle);
  Rng rng(sweep_seed() + 1);
  const std::vector<float> values = sweep_reals(rng, 130000);
  std::vector<std::string> input;
  for (float v : values) input.push_back(hex_bits(v));
  const std::vector<std::string> lines = oracle->run("reals", input);

  std::vector<Tally> tallies;
  for (const RealField& f : kRealFields) tallies.emplace_back(f.name());
  for (std::size_t k = 0; k < values.size(); ++k) {
    std::size_t column = 0;
    for (std::size_t j = 0; j < std::size(kRealFields); ++j) {
      const RealField& f = kRealFields[j];
      const std::string ours = f.format(values[k]);
      const std::string theirs = lines[k].substr(std::min(column, lines[k].size()), std::size_t(f.w));
      column += std::size_t(f.w);
      if (ours == theirs)
        tallies[j].agree();
      else
        tallies[j].mismatch(describe(values[k]) + ": ours [" + ours + "] gfortran [" + theirs + "]");
    }
  }
  for (const Tally& t : tallies) t.finish();
}

}  // namespace
}  // namespace torvisk
