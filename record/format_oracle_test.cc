// Differential test of the field conversions (format_i, format_f, format_e,
// read_real_field) against an independent formatter: the machine's Fortran runtime,
// driven by the small program tests/oracle/oracle.f90 that the build makes
// (tests/CMakeLists.txt) where a Fortran compiler is at hand.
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
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "record/record_io.h"

namespace torvisk {
namespace {

namespace fs = std::filesystem;

constexpr long kRequired = 100000;  // values compared per descriptor, at least

// ---------------------------------------------------------------------------
// The Fortran side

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

/// The oracle program, run in a folder of its own per test (tests may run in
/// parallel processes).
class FortranOracle {
 public:
  FortranOracle(fs::path program, const std::string& name)
      : program_(std::move(program)), dir_(fs::path(TORVISK_BINARY_DIR) / "format_oracle" / name) {
    fs::create_directories(dir_);
  }

  /// Runs `oracle <args> in out` on the given input lines; its output lines.
  std::vector<std::string> run(const std::string& args,
                               const std::vector<std::string>& input) const {
    const fs::path in = dir_ / "in.txt", out = dir_ / "out.txt";
    write_lines(in, input);
    fs::remove(out);
    const std::string command =
        "cd " + quoted(dir_) + " && " + quoted(program_) + " " + args + " in.txt out.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> lines = read_lines(out);
    EXPECT_EQ(lines.size(), input.size()) << "the oracle answered a different number of lines";
    lines.resize(input.size());
    return lines;
  }

 private:
  fs::path program_;
  fs::path dir_;
};

/// Skips the test where the build found no Fortran compiler to make the oracle.
#ifdef TORVISK_FORMAT_ORACLE
#define ORACLE_OR_SKIP(oracle)                     \
  const std::optional<FortranOracle> oracle(       \
      std::in_place, fs::path(TORVISK_FORMAT_ORACLE), \
      ::testing::UnitTest::GetInstance()->current_test_info()->name())
#else
#define ORACLE_OR_SKIP(oracle)                                                         \
  GTEST_SKIP() << "built without a Fortran compiler: the formatter oracle is skipped"; \
  const std::optional<FortranOracle> oracle
#endif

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
  const long long k =
      std::uniform_int_distribution<long long>(0, (long long)std::pow(10, digits))(rng);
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
  // Odd n / 2^(d+1) sits exactly on a half of F at d decimals.
  if (chance(rng, 0.6))
    return std::ldexp(static_cast<float>(uniform(rng, -(1 << 17), 1 << 17)), -uniform(rng, 3, 4));
  return std::ldexp(static_cast<float>(uniform(rng, -(1 << 22), 1 << 22)), -uniform(rng, 0, 20));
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
    case 0:
      return static_cast<float>(k / 100);
    case 1:
      return static_cast<float>(k / 100.0L);
    default:
      return static_cast<float>(k / 1000.0L);
  }
}

float special(Rng& rng) {
  static const float table[] = {0.0f,          -0.0f,     INFINITY, -INFINITY, NAN,
                                FLT_MAX,       -FLT_MAX,  FLT_MIN,  -FLT_MIN,  FLT_TRUE_MIN,
                                -FLT_TRUE_MIN, 1.0f,      -1.0f,    0.5f,      -0.5f,
                                -0.004f,       -0.005f,   0.005f,   999.995f,  -99.995f,
                                0.99996f,      -0.99996f, 0.15625f, 37025.0f,  1e10f};
  return table[uniform(rng, 0, int(std::size(table)) - 1)];
}

// One value from a mix of the sources above.
float sweep_real(Rng& rng) {
  using Source = float (*)(Rng&);
  static const Source sources[] = {random_bits, log_uniform,       near_f_half,  near_e_half,
                                   exact_half,  near_power_of_ten, small_number, special};
  static std::discrete_distribution<int> pick({15, 15, 20, 20, 10, 7, 8, 5});
  return sources[pick(rng)](rng);
}

std::vector<float> sweep_reals(Rng& rng, int n) {
  std::vector<float> values;
  values.reserve(std::size_t(n));
  for (int k = 0; k < n; ++k) values.push_back(sweep_real(rng));
  return values;
}

std::vector<int> sweep_ints(Rng& rng, int n) {
  static const int table[] = {0,   1,    -1,  9,    10,   -9,    -10,     99,      100,
                              -99, -100, 999, 1000, -999, -1000, INT_MAX, INT_MIN, INT_MIN + 1};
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
        tallies[j].mismatch(std::to_string(values[k]) + ": ours [" + ours + "] gfortran [" +
                            theirs + "]");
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
      const std::string theirs =
          lines[k].substr(std::min(column, lines[k].size()), std::size_t(f.w));
      column += std::size_t(f.w);
      if (ours == theirs)
        tallies[j].agree();
      else
        tallies[j].mismatch(describe(values[k]) + ": ours [" + ours + "] gfortran [" + theirs +
                            "]");
    }
  }
  for (const Tally& t : tallies) t.finish();
}

// ---------------------------------------------------------------------------
// Input

struct InputField {
  char kind;  // 'F', 'E' or 'G'
  int w, d;
  std::string name() const { return kind + std::to_string(w) + "." + std::to_string(d); }
};

std::string random_digits(Rng& rng, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += char('0' + uniform(rng, 0, 9));
  return s;
}

// A number as typed or as found in a file, at most `room` characters: optional
// sign, digits with or without a point, optionally an exponent in any of its
// forms (E, e, D, d with or without a sign, or a bare sign as in 1.5-3).
std::string typed_number(Rng& rng, int room) {
  for (;;) {
    std::string s;
    const int sign = uniform(rng, 0, 9);
    if (sign >= 8)
      s += '+';
    else if (sign >= 5)
      s += '-';
    const int whole = uniform(rng, 0, room - 1);
    s += random_digits(rng, whole);
    if (chance(rng, 0.65))
      s += '.' + random_digits(rng, uniform(rng, 0, std::max(0, room - 1 - whole)));
    const int exponent = uniform(rng, 0, 19);
    if (exponent < 9) {
      if (exponent >= 3) {
        s += "EeDd"[uniform(rng, 0, 3)];
        if (chance(rng, 0.6)) s += chance(rng, 0.5) ? '-' : '+';
      } else {
        s += chance(rng, 0.5) ? '-' : '+';
      }
      const int length = chance(rng, 0.7) ? 1 : chance(rng, 0.9) ? 2 : 3;
      s += random_digits(rng, length);
    }
    if (int(s.size()) <= room) return s;
  }
}

// A value as the program writes it, or as another program prints it.
std::string printed_number(Rng& rng, const InputField& f) {
  // Under F, mostly values the field can hold.
  float v;
  int tries = 0;
  do v = sweep_real(rng);
  while (!std::isfinite(v) || (f.kind == 'F' && ++tries < 20 && format_f(v, f.w, f.d)[0] == '*'));
  if (f.kind == 'E' && chance(rng, 0.6)) return format_e(v, f.w, f.d);
  if (f.kind == 'F' && chance(rng, 0.6)) return format_f(v, f.w, f.d);
  char buffer[64];
  if (f.w >= 8 && chance(rng, 0.1)) {
    // The ends of the range: the largest float and the overflow threshold
    // half an ulp above it, the smallest normal and subnormal floats.
    static const long double edges[] = {FLT_MAX, FLT_MIN, FLT_TRUE_MIN, FLT_TRUE_MIN / 2};
    const long double edge =
        edges[uniform(rng, 0, 3)] * (1 + std::uniform_real_distribution<double>(-1e-7, 1e-7)(rng));
    std::snprintf(buffer, sizeof buffer, "%s%.*LE", chance(rng, 0.5) ? "-" : "",
                  uniform(rng, 1, std::min(12, f.w - 7)), edge);
    if (int(std::strlen(buffer)) <= f.w) return buffer;
  }
  const int precision = uniform(rng, 0, f.w - 2);
  switch (uniform(rng, 0, 2)) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%.*E", precision, double(v));
      break;
    case 1:
      std::snprintf(buffer, sizeof buffer, "%.*f", precision, double(v));
      break;
    default:
      std::snprintf(buffer, sizeof buffer, "%.*g", precision + 1, double(v));
      break;
  }
  return buffer;
}

// A full field of digits: more than a 64-bit integer holds under G20.10.
std::string long_number(Rng& rng, int w) {
  std::string s = std::string(1, char('1' + uniform(rng, 0, 8))) + random_digits(rng, w - 1);
  if (chance(rng, 0.4)) s[std::size_t(uniform(rng, 0, w - 1))] = '.';
  return s;
}

// The exact midpoint between two neighbouring floats, where reading must round
// once and correctly: written out in full (floats in [2^k, 2^(k+1)) need 24 - k
// decimals), exactly, with another last digit, or with one more digit; an
// integral one also without a point, followed by d more digits.
std::string near_float_midpoint(Rng& rng, const InputField& f) {
  std::vector<int> binades;  // the k whose midpoints can fit the field
  for (int k = 8; k <= 64; ++k) {
    const int length = int(std::floor(k * std::log10(2.0))) + 1 + 1 + std::max(0, 24 - k);
    if (length <= f.w) binades.push_back(k);
  }
  if (binades.empty()) return typed_number(rng, f.w);
  for (int attempt = 0; attempt < 50; ++attempt) {
    const int k = binades[std::size_t(uniform(rng, 0, int(binades.size()) - 1))];
    const float x = std::ldexp(1.0f + float(uniform(rng, 0, (1 << 23) - 1)) / 8388608.0f, k);
    const long double mid = (static_cast<long double>(x) + std::nextafter(x, INFINITY)) / 2;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", std::max(0, 24 - k), mid);
    std::string s = buffer;
    if (s.find('.') == std::string::npos)
      s += chance(rng, 0.5) ? std::string(std::size_t(f.d), '0') : std::string(".");
    switch (uniform(rng, 0, 2)) {
      case 0:
        break;
      case 1:
        if (s.back() != '.') s.back() = char('0' + (s.back() - '0' + uniform(rng, 1, 9)) % 10);
        break;
      default:
        s += char('1' + uniform(rng, 0, 8));
        break;
    }
    if (chance(rng, 0.3)) s = "-" + s;
    if (int(s.size()) <= f.w) return s;
  }
  return typed_number(rng, f.w);
}

// Puts a number into a field of exactly w columns: right-aligned, left-aligned,
// anywhere, or with blanks scattered through it; sometimes ended early by a
// comma with something after it, sometimes with one character mistyped.
std::string place(Rng& rng, std::string s, int w) {
  if (chance(rng, 0.05) && int(s.size()) < w) {
    s += ',';
    const int extra = uniform(rng, 0, w - int(s.size()));
    for (int k = 0; k < extra; ++k) s += "0123456789+-.E x"[uniform(rng, 0, 15)];
  }
  if (int(s.size()) > w) s.resize(std::size_t(w));
  const std::size_t free = std::size_t(w) - s.size();
  switch (uniform(rng, 0, 9)) {
    case 0:
    case 1:
      s += std::string(free, ' ');
      break;
    case 2:
    case 3: {
      const std::size_t before = std::size_t(uniform(rng, 0, int(free)));
      s = std::string(before, ' ') + s + std::string(free - before, ' ');
      break;
    }
    case 4:
    case 5:
      for (std::size_t k = 0; k < free; ++k)
        s.insert(std::size_t(uniform(rng, 0, int(s.size()))), 1, ' ');
      break;
    default:
      s = std::string(free, ' ') + s;
      break;
  }
  if (chance(rng, 0.06))
    s[std::size_t(uniform(rng, 0, w - 1))] = "0123456789+-.eEdD ,x"[uniform(rng, 0, 19)];
  return s;
}

std::vector<std::string> sweep_fields(Rng& rng, const InputField& f, int n) {
  std::vector<std::string> fields;
  for (int k = 0; k < n; ++k) {
    const int kind = uniform(rng, 0, 19);
    std::string number = kind < 10   ? typed_number(rng, f.w)
                         : kind < 16 ? printed_number(rng, f)
                         : kind < 17 ? long_number(rng, f.w)
                         : kind < 19 ? near_float_midpoint(rng, f)
                                     : std::string(std::size_t(uniform(rng, 0, 3)), ' ');
    fields.push_back(place(rng, number, f.w));
  }
  return fields;
}

// The characters that make up the number: blanks dropped, cut at a comma.
std::string number_part(const std::string& field) {
  std::string text;
  for (char c : field) {
    if (c == ',') break;
    if (c != ' ') text += c;
  }
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The mantissa of a number text: an optional sign, then digits and points.
// Sets *rest to what follows it.
std::string mantissa_of(const std::string& text, std::string* rest) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && (is_digit(text[i]) || text[i] == '.')) ++i;
  *rest = text.substr(i);
  return text.substr(0, i);
}

bool has_digit(const std::string& s) {
  for (char c : s)
    if (is_digit(c)) return true;
  return false;
}

using Reading = std::optional<float>;  // empty: the field is an error

Reading our_reading(const std::string& field, int d) {
  float value = 0;
  if (read_real_field(field, d, &value) == FieldStatus::ok) return value;
  return std::nullopt;
}

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The written exponent of a number text whose exponent part is well formed
// (a letter and/or a sign, then digits); empty otherwise.
std::optional<long> written_exponent(const std::string& rest) {
  std::size_t i = 0;
  if (i < rest.size() && std::string("EeDd").find(rest[i]) != std::string::npos) ++i;
  bool negative = false;
  if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) negative = rest[i++] == '-';
  if (i == 0 || i == rest.size()) return std::nullopt;
  long exponent = 0;
  for (; i < rest.size(); ++i) {
    if (!is_digit(rest[i])) return std::nullopt;
    exponent = std::min(exponent * 10 + (rest[i] - '0'), 1000000L);
  }
  return negative ? -exponent : exponent;
}

// A number text as digits times a power of ten, exactly; empty when it is not
// well formed or its exponent is far out.
std::optional<std::pair<std::string, long>> exact_decimal(const std::string& text, int d) {
  std::string rest;
  const std::string mantissa = mantissa_of(text, &rest);
  std::string digits;
  long fraction = -1;
  for (char c : mantissa) {
    if (c == '.') {
      if (fraction >= 0) return std::nullopt;
      fraction = 0;
    } else if (is_digit(c)) {
      digits += c;
      if (fraction >= 0) ++fraction;
    }
  }
  long exponent = 0;
  if (!rest.empty()) {
    const std::optional<long> written = written_exponent(rest);
    if (!written) return std::nullopt;
    exponent = *written;
  }
  const long power = exponent - (fraction >= 0 ? fraction : d);
  if (digits.empty() || power < -150 || power > 60) return std::nullopt;
  return std::make_pair(digits, power);
}

// |a - b| for two non-negative decimals digits * 10^power, as a long double.
long double decimal_distance(std::pair<std::string, long> a, std::pair<std::string, long> b) {
  const long power = std::min(a.second, b.second);
  a.first += std::string(std::size_t(a.second - power), '0');
  b.first += std::string(std::size_t(b.second - power), '0');
  const std::size_t n = std::max(a.first.size(), b.first.size());
  a.first.insert(0, n - a.first.size(), '0');
  b.first.insert(0, n - b.first.size(), '0');
  if (a.first < b.first) std::swap(a, b);
  std::string diff(n, '0');
  int borrow = 0;
  for (std::size_t i = n; i-- > 0;) {
    int digit = (a.first[i] - '0') - (b.first[i] - '0') - borrow;
    borrow = digit < 0;
    diff[i] = char('0' + digit + 10 * borrow);
  }
  return std::strtold((diff + "e" + std::to_string(power)).c_str(), nullptr);
}

// True when the two readings are neighbouring floats and the field's exact
// value lies within one 64-bit-mantissa ulp of the midpoint between them: a
// reader that forms the value in 64-bit precision first (the digits rounded to
// 64 bits, then the scaling rounded, half an ulp each) may land on the
// midpoint before it rounds to single precision.
bool within_long_double_of_midpoint(const std::string& text, int d, float ours, float theirs) {
  if (!std::isfinite(ours) || !std::isfinite(theirs) || ours == 0 || theirs == 0) return false;
  if (std::nextafter(ours, theirs) != theirs) return false;
  const std::optional<std::pair<std::string, long>> exact = exact_decimal(text, d);
  if (!exact) return false;
  const long double mid =
      (std::fabs(static_cast<long double>(ours)) + std::fabs(static_cast<long double>(theirs))) / 2;
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, "%.160Lf", mid);  // exact: mid is a dyadic fraction
  std::string digits;
  for (const char* c = buffer; *c; ++c)
    if (is_digit(*c)) digits += *c;
  const long double distance = decimal_distance(*exact, {digits, -160});
  return distance <= std::ldexp(1.0L, std::ilogb(mid) - 63);
}

// The classes of fields that the Fortran runtime reads otherwise than our
// rules say, each pinned by a FormatOracleDeparture test. A null result: no
// known class, an unexplained mismatch.
const char* input_departure(const std::string& field, int d, const Reading& ours,
                            const Reading& theirs) {
  const std::string text = number_part(field);
  std::string rest;
  const std::string mantissa = mantissa_of(text, &rest);
  // "+", ".", "-E5", "--5": the runtime reads a field without a mantissa
  // digit as zero; for us it is an error.
  if (!ours && theirs && *theirs == 0 && !has_digit(mantissa)) return "no mantissa digit";
  // "5-", "1.5E+ ", "2.d- ": the runtime drops an exponent letter or sign that
  // has no digits after it (when a sign or a blank follows the letter); for us
  // that is an error.
  const bool bare_exponent = !rest.empty() &&
                             rest.find_first_of("0123456789") == std::string::npos &&
                             written_exponent(rest + "0").has_value();
  if (!ours && theirs && bare_exponent && has_digit(mantissa)) {
    const Reading mantissa_alone = our_reading(mantissa, d);
    if (mantissa_alone && same_bits(*mantissa_alone, *theirs)) return "exponent without digits";
  }
  // 21474837760000000001 under G20.10, 2147483776.0000000001: the runtime
  // rounds the exact value once, to the float above; our value is formed in
  // 64-bit precision first, which the rules allow, and may be the midpoint
  // itself, which then rounds to the even neighbour.
  if (ours && theirs && within_long_double_of_midpoint(text, d, *ours, *theirs))
    return "within a 64-bit ulp of a float midpoint";
  // 1E39: the runtime gives an infinity; for us a real beyond single precision is an error.
  if (!ours && theirs && std::isinf(*theirs)) return "beyond single precision";
  // 1E-10000: the runtime refuses a decimal exponent (after the implied
  // decimals) of 10000 or more; for us the value is simply below the range and
  // reads as zero.
  const std::optional<long> exponent = written_exponent(rest);
  if (ours && *ours == 0 && !theirs && has_digit(mantissa) && exponent) {
    const long power = *exponent - (mantissa.find('.') == std::string::npos ? d : 0);
    if (std::labs(power) >= 10000) return "exponent beyond 9999";
  }
  return nullptr;
}

std::string describe(const Reading& r) { return r ? describe(*r) : std::string("error"); }

const InputField kInputFields[] = {{'G', 20, 10}, {'E', 12, 4}, {'F', 7, 2}, {'F', 6, 3}};

// A known field every so often keeps the two sides provably in step.
constexpr int kSentinelEvery = 100;
constexpr std::uint32_t kSentinelBits = 0x40E80000;  // 7.25

TEST(FormatOracle, RealInputAgreesWithFortran) {
  ORACLE_OR_SKIP(oracle);
  Rng rng(sweep_seed() + 2);
  for (const InputField& f : kInputFields) {
    std::vector<std::string> fields;
    for (std::string& field : sweep_fields(rng, f, 110000)) {
      if (fields.size() % (kSentinelEvery + 1) == 0)
        fields.push_back(std::string(std::size_t(f.w) - 4, ' ') + "7.25");
      fields.push_back(std::move(field));
    }
    const std::vector<std::string> lines = oracle->run("fields " + f.name(), fields);

    Tally tally(f.name());
    for (std::size_t k = 0; k < fields.size(); ++k) {
      Reading theirs;
      if (lines[k] != "error")
        theirs = std::bit_cast<float>(std::uint32_t(std::stoul(lines[k], nullptr, 16)));
      if (k % (kSentinelEvery + 1) == 0) {
        ASSERT_TRUE(theirs && std::bit_cast<std::uint32_t>(*theirs) == kSentinelBits)
            << "the oracle's answers are out of step at line " << k + 1;
        continue;
      }
      const Reading ours = our_reading(fields[k], f.d);
      if (ours ? theirs && same_bits(*ours, *theirs) : !theirs)
        tally.agree();
      else if (const char* why = input_departure(fields[k], f.d, ours, theirs))
        tally.exclude(why);
      else
        tally.mismatch("[" + fields[k] + "]: ours " + describe(ours) + ", gfortran " +
                       describe(theirs));
    }
    tally.finish();
  }
}

// ---------------------------------------------------------------------------
// Where the Fortran runtime departs from our rules. Each class the sweep
// filters out is pinned here with our rule's result; these need no compiler.

std::string read_bits(std::string_view field, int d) {
  float value = 0;
  return read_real_field(field, d, &value) == FieldStatus::ok ? hex_bits(value) : "error";
}

// A negative zero, and a negative value that rounds to zero, are written
// without a sign. The runtime's default (-fsign-zero) writes "  -0.00",
// " -0.0000E+00", and eight asterisks for E8.3 of -0.0, whose sign leaves no
// room; the oracle is built with -fno-sign-zero, which follows our rule, so
// the sweep compares these values too.
TEST(FormatOracleDeparture, ZeroIsWrittenUnsigned) {
  EXPECT_EQ(format_f(-0.004f, 7, 2), "   0.00");
  EXPECT_EQ(format_f(-0.0f, 7, 2), "   0.00");
  EXPECT_EQ(format_f(-0.0004f, 6, 3), " 0.000");
  EXPECT_EQ(format_e(-0.0f, 8, 3), ".000E+00");
  EXPECT_EQ(format_e(-0.0f, 12, 4), "  0.0000E+00");
}

// A field with no digit in its mantissa is an error. The runtime reads
// "+", "-", ".", "e+", "E5", "+.E5" and even "--5" as zero.
TEST(FormatOracleDeparture, FieldWithoutMantissaDigitIsAnError) {
  for (const char* field : {"+", "-", ".", "-.", "e+", "E5", "+.E5", "--5", "  -  ,7"})
    EXPECT_EQ(read_bits(field, 10), "error") << "[" << field << "]";
  EXPECT_EQ(read_bits("    ", 10), "00000000");  // an all-blank field is zero, as for the runtime
}

// An exponent letter or sign with no digits after it is an error. The runtime
// drops it when a sign ends the number or a blank follows the sign: it reads
// "1.5E+ " as 1.5, "5-" as 5E-10 and "2.d- " as 2 (but "1.5E" is an error there too).
TEST(FormatOracleDeparture, ExponentWithoutDigitsIsAnError) {
  for (const char* field : {"1.5E+ ", "1.5-", "5-", "5+", "2.d- ", "1.5E"})
    EXPECT_EQ(read_bits(field, 10), "error") << "[" << field << "]";
}

// A typed real beyond the single-precision range is an error. The runtime
// reads it as an infinity without complaint.
TEST(FormatOracleDeparture, RealBeyondSinglePrecisionIsAnError) {
  for (const char* field : {"1.E39", "3.4028236E38", "-1.E39", "1E49", "99999999999.E30"})
    EXPECT_EQ(read_bits(field, 10), "error") << "[" << field << "]";
  EXPECT_EQ(read_bits("3.4028235E38", 10), "7F7FFFFF");  // the largest float itself
  EXPECT_EQ(read_bits("-3.40282346E38", 10), "FF7FFFFF");
}

// A value far below the range reads as zero, however long its exponent. The
// runtime refuses any decimal exponent, after the implied decimals, of 10000
// or more ("1.E-10000", "1E-9990" under G20.10, "0.E10000").
TEST(FormatOracleDeparture, LongExponentBelowTheRangeReadsAsZero) {
  EXPECT_EQ(read_bits("1.E-10000", 10), "00000000");
  EXPECT_EQ(read_bits("1E-9990", 10), "00000000");
  EXPECT_EQ(read_bits("0.E10000", 10), "00000000");
  EXPECT_EQ(read_bits("1.E-99999", 10), "00000000");
}

// Only E and D (either case) or a bare sign start an exponent; any other
// letter is an error. The runtime also takes Q (1.5Q3 is 1500) and reads the
// words Infinity, Inf and NaN.
TEST(FormatOracleDeparture, OtherLettersAreErrors) {
  for (const char* field : {"1.5Q3", "1.5q3", "Infinity", "Inf", "-Inf", "NaN"})
    EXPECT_EQ(read_bits(field, 10), "error") << "[" << field << "]";
}

// A value one 64-bit ulp from the midpoint between two floats: the runtime
// rounds the exact value once (2147483776.0000000001 lies above the midpoint
// 2147483776, so it gives 2147483904); we form the value in at least 64-bit
// precision first, which may land on the midpoint itself, and a midpoint
// rounds to the even neighbour 2147483648. Either neighbour is our rule's result.
TEST(FormatOracleDeparture, ValueWithinA64BitUlpOfAMidpointMayRoundEitherWay) {
  const std::string bits = read_bits("21474837760000000001", 10);
  EXPECT_TRUE(bits == "4F000000" || bits == "4F000001") << bits;
  EXPECT_EQ(read_bits("2147483776.", 10), "4F000000");  // the midpoint itself: to even
}

// Regression found by the sweep: the 20th digit of a full G20.10 field must
// count. 21474837760000000009 with ten implied decimals is exactly
// 2147483776.0000000009, 9E-10 above the midpoint 2147483776 between the
// floats 2147483648 (4F000000) and 2147483904 (4F000001); the 64-bit ulp
// there is 2^-32 = 2.3E-10, so any reading in 64-bit precision lies above the
// midpoint and rounds up. Dropping the last digit lands on the midpoint and
// rounds to even, down.
TEST(FormatOracleRegression, TwentiethDigitOfAFullFieldCounts) {
  EXPECT_EQ(read_bits("21474837760000000009", 10), "4F000001");
  EXPECT_EQ(read_bits("21474837760000000005", 10), "4F000001");
  EXPECT_EQ(read_bits("32618297600000000009", 10), "4F426B93");
}

}  // namespace
}  // namespace torvisk
