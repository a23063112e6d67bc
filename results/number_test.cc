#include "results/number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace torvisk::results {
namespace {

std::string shortest_text(double value) {
  char buffer[kNumberChars];
  return std::string(buffer, write_shortest(buffer, value));
}

std::string json_text(double value) {
  char buffer[kNumberChars];
  return std::string(buffer, write_json_number(buffer, value));
}

// What the writers printed before this writer: the library's shortest text, and in JSON
// null for what is not finite and ".0" after a whole number.
std::string library_text(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
std::string library_json(double value) {
  if (!std::isfinite(value)) return "null";
  std::string text = library_text(value);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

double from_bits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
uint64_t to_bits(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Same text as before, and the text reads back as the very same double (the sign of zero too).
void expect_same_as_library(double value) {
  const std::string text = shortest_text(value);
  ASSERT_EQ(text, library_text(value)) << std::hexfloat << value;
  ASSERT_EQ(json_text(value), library_json(value)) << std::hexfloat << value;
  if (std::isfinite(value)) {
    ASSERT_EQ(to_bits(std::strtod(text.c_str(), nullptr)), to_bits(value)) << text;
  }
}

TEST(Number, WorkedValues) {
  struct Case {
    double value;
    const char* shortest;
    const char* json;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, "0", "0.0"},
      {-0.0, "-0", "-0.0"},
      {1.0, "1", "1.0"},
      {-45.0, "-45", "-45.0"},
      {1000.0, "1000", "1000.0"},
      {123456.0, "123456", "123456.0"},
      {1e22, "1e+22", "1e+22"},  // "10000000000000000000000" is longer
      {0.1, "0.1", "0.1"},
      {0.28, "0.28", "0.28"},
      {1.0 / 3, "0.3333333333333333", "0.3333333333333333"},
      {0.001, "0.001", "0.001"},        // as long as 1e-03: fixed wins the tie
      {0.0001, "1e-04", "1e-04"},       // one shorter than 0.0001
      {0.000125, "0.000125", "0.000125"},  // as long as 1.25e-04
      {1.25e-5, "1.25e-05", "1.25e-05"},
      {-3.12e-06, "-3.12e-06", "-3.12e-06"},
      {181e9, "1.81e+11", "1.81e+11"},  // "181000000000" is longer
      {10000.0, "10000", "10000.0"},     // as long as 1e+04: fixed wins the tie
      {150000.0, "150000", "150000.0"},  // shorter than 1.5e+05
      {-2044682.2198129469, "-2044682.2198129469", "-2044682.2198129469"},
      // Past 2^53 a whole number in fixed form is written with every digit as held: 2^63, and
      // 2^70 whose 17 shortest digits with 5 zeros tie with the e-form at 22 characters.
      {9223372036854775808.0, "9223372036854775808", "9223372036854775808.0"},
      {1180591620717411303424.0, "1180591620717411303424", "1180591620717411303424.0"},
      {1e23, "1e+23", "1e+23"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "1.7976931348623157e+308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308", "2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), "5e-324", "5e-324"},
      {-std::numeric_limits<double>::denorm_min(), "-5e-324", "-5e-324"},
      {inf, "inf", "null"},
      {-inf, "-inf", "null"},
      {std::nan(""), "nan", "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortest_text(c.value), c.shortest) << c.shortest;
    EXPECT_EQ(json_text(c.value), c.json) << c.shortest;
    expect_same_as_library(c.value);
  }
}

// Every binary exponent, with its smallest, largest and a random mantissa and the neighbours
// of the power of two, where the gap below halves.
TEST(Number, EveryExponentAsBefore) {
  std::mt19937_64 random(12);
  for (uint64_t exponent = 0; exponent < 0x7FF; ++exponent) {
    const uint64_t mantissas[] = {0, 1, 2, (uint64_t(1) << 52) - 1, random() >> 12};
    for (uint64_t mantissa : mantissas) {
      const double value = from_bits(exponent << 52 | mantissa);
      expect_same_as_library(value);
      expect_same_as_library(-value);
      expect_same_as_library(std::nextafter(value, 0.0));
    }
  }
}

// Short decimals and their neighbours over the whole range: where the fewest digits are few
// and ties between fixed and e-form happen.
TEST(Number, ShortDecimalsAndNeighboursAsBefore) {
  for (int e = -325; e <= 308; ++e) {
    for (int digits : {1, 2, 5, 9, 10, 12, 25, 99, 125, 500, 999}) {
      const std::string text = std::to_string(digits) + "e" + std::to_string(e);
      const double value = std::strtod(text.c_str(), nullptr);
      expect_same_as_library(value);
      expect_same_as_library(std::nextafter(value, 0.0));
      expect_same_as_library(std::nextafter(value, HUGE_VAL));
    }
  }
}

TEST(Number, RandomDoublesAsBefore) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> plate_sized(-1e9, 1e9);
  for (int i = 0; i < 300000; ++i) {
    expect_same_as_library(from_bits(random()));                         // any bits at all
    expect_same_as_library(from_bits(random() & ((uint64_t(1) << 52) - 1)));  // subnormal
    expect_same_as_library(plate_sized(random) * std::pow(10.0, int(random() % 24) - 16));
    expect_same_as_library(double(int64_t(random()) >> (random() % 64)));  // whole numbers
  }
  // Decimals of 1 to 17 random digits at any exponent and their neighbours: values whose
  // shortest digits sit on the rounding interval's ends, or halfway between two candidates.
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    for (int d = 0, n = 1 + int(random() % 17); d < n; ++d) text += char('0' + random() % 10);
    text += "e" + std::to_string(int(random() % 650) - 340);
    const double value = std::strtod(text.c_str(), nullptr);
    expect_same_as_library(value);
    expect_same_as_library(std::nextafter(value, 0.0));
    expect_same_as_library(std::nextafter(value, HUGE_VAL));
  }
}

// A remembered number reads as it was first written, in both forms; values that share a slot,
// the two zeros and the NaN whose bits mark an empty slot are never confused.
TEST(Number, MemoWritesWhatTheWriterWrites) {
  std::mt19937_64 random(7);
  std::vector<double> values = {0.0, -0.0, 1000.0, -3.12e-06, 2.5e-300, from_bits(~uint64_t(0)),
                                std::numeric_limits<double>::infinity(), std::nan("")};
  for (int i = 0; i < 5000; ++i) values.push_back(from_bits(random()));
  NumberMemo json(NumberMemo::Form::json), shortest(NumberMemo::Form::shortest);
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < values.size(); ++i) {
      // Revisit earlier values out of order so that slots are hit and overwritten.
      const double value = values[(i * 7919) % values.size()];
      char buffer[kNumberChars];
      ASSERT_EQ(std::string(buffer, json.write(buffer, value)), library_json(value))
          << std::hexfloat << value;
      ASSERT_EQ(std::string(buffer, shortest.write(buffer, value)), library_text(value))
          << std::hexfloat << value;
    }
    if (pass == 1) json.forget();
  }
}

}  // namespace
}  // namespace torvisk::results
