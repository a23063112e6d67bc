// Table-driven tests of the pure half of the record layer: format lists and
// the field conversions in both directions. Expected texts are worked out by
// hand from the rules (for the real fields, from the exact decimal value of
// the float).
#include "record/fields.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace torvisk {
namespace {

using std::string;

// ---------------------------------------------------------------------------
// Format lists

TEST(FormatList, ParsesDescriptorsAndExpandsRepeats) {
  struct Row {
    const char* format;
    const char* parsed;
  };
  const Row rows[] = {
      // Repeat counts stand for the descriptor written that many times.
      {"(/,A53,3E12.4)", "/ A53 E12.4 E12.4 E12.4"},
      {"(1X,3E12.4,A2,3E12.4)", "1X E12.4 E12.4 E12.4 A2 E12.4 E12.4 E12.4"},
      {"(5E12.4)", "E12.4 E12.4 E12.4 E12.4 E12.4"},
      // nX is one skip of n columns.
      {"(14X,E12.4)", "14X E12.4"},
      {"(45X,F7.2,12X)", "45X F7.2 12X"},
      {"(16X,F8.2,7X,E12.4,6X,I3)", "16X F8.2 7X E12.4 6X I3"},
      // Record ends and the blank control.
      {"(/,/,/,A51,/)", "/ / / A51 /"},
      {"(/,/,/,/)", "/ / / /"},
      {"(BN,I1)", "BN I1"},
      {"(BN,I2)", "BN I2"},
      {"(G20.10)", "G20.10"},
      // A without a width takes the item's own length.
      {"(A)", "A"},
      {"(A8,I1,A9,E8.3,A8,E8.3,A9,E8.3,A10,F6.3)", "A8 I1 A9 E8.3 A8 E8.3 A9 E8.3 A10 F6.3"},
      {"(A5,I3,A8,F8.2,A7,E12.4,A6,I3)", "A5 I3 A8 F8.2 A7 E12.4 A6 I3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    EXPECT_EQ(parse_format(row.format).str(), row.parsed);
  }
}

// ---------------------------------------------------------------------------
// Output fields

struct IntRow {
  int value;
  int w;
  const char* field;
};

TEST(FormatI, RightAlignedDigitsOrAsterisks) {
  const IntRow rows[] = {
      // Digits without leading zeros, 0 as the single digit 0.
      {0, 1, "0"},
      {0, 3, "  0"},
      {7, 1, "7"},
      {42, 3, " 42"},
      {123, 3, "123"},
      // A minus sign for a negative value takes a column.
      {-5, 2, "-5"},
      {-12, 3, "-12"},
      {std::numeric_limits<int>::min(), 11, "-2147483648"},
      // Digits and sign wider than the field: w asterisks.
      {-5, 1, "*"},
      {10, 1, "*"},
      {1234, 3, "***"},
      {-100, 3, "***"},
  };
  for (const IntRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.value) + " under I" + std::to_string(row.w));
    EXPECT_EQ(format_i(row.value, row.w), row.field);
  }
}

struct RealRow {
  float value;
  int w;
  int d;
  const char* field;
};

string trace(const char* kind, const RealRow& row) {
  char text[80];
  std::snprintf(text, sizeof text, "%.9g under %s%d.%d", double(row.value), kind, row.w, row.d);
  return text;
}

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(FormatF, RoundsHalvesAwayAndAlignsRight) {
  const RealRow rows[] = {
      // The documented examples.
      {3.14159f, 7, 2, "   3.14"},
      {-0.5f, 7, 2, "  -0.50"},
      {0.0f, 7, 2, "   0.00"},
      {1234.5f, 6, 2, "******"},
      {0.3f, 6, 3, " 0.300"},
      // A value that rounds to zero, and a negative zero, carry no sign.
      {-0.004f, 7, 2, "   0.00"},
      {-0.0f, 7, 2, "   0.00"},
      {-0.005f, 7, 2, "   0.00"},  // the float is just below the half
      // Exact halves go away from zero.
      {0.125f, 6, 2, "  0.13"},
      {-0.125f, 6, 2, " -0.13"},
      {0.5f, 7, 2, "   0.50"},
      // Just below a half stays down; just above goes up.
      {2.675f, 7, 2, "   2.67"},
      {0.0005f, 6, 3, " 0.001"},
      // Rounding that carries into a new integer digit.
      {9.9995f, 6, 3, "10.000"},
      {999.995f, 6, 2, "999.99"},
      // Each width that just fits and that just overflows.
      {-99.99f, 6, 2, "-99.99"},
      {-100.0f, 6, 2, "******"},
      {999.996f, 6, 2, "******"},
      {12345.678f, 8, 2, "12345.68"},
      {-1234.5f, 8, 2, "-1234.50"},
      {123456.7f, 8, 2, "********"},
      {45.0f, 6, 2, " 45.00"},
      {-45.0f, 6, 2, "-45.00"},
      // The leading 0 only where a column is free.
      {0.25f, 3, 2, ".25"},
      {-0.25f, 4, 2, "-.25"},
      {-0.25f, 3, 2, "***"},
      // The largest float still gives its digits.
      {FLT_MAX, 42, 2, "340282346638528859811704183484516925440.00"},
  };
  for (const RealRow& row : rows) {
    SCOPED_TRACE(trace("F", row));
    EXPECT_EQ(format_f(row.value, row.w, row.d), row.field);
  }
}

TEST(FormatE, MantissaExponentAndTheOptionalZero) {
  const RealRow rows[] = {
      // The documented forms of 123.456 and -123.456 at each width in use.
      {123.456f, 8, 3, ".123E+03"},
      {-123.456f, 8, 3, "********"},
      {123.456f, 10, 3, " 0.123E+03"},
      {-123.456f, 10, 3, "-0.123E+03"},
      {123.456f, 10, 4, "0.1235E+03"},
      {-123.456f, 10, 4, "-.1235E+03"},
      {123.456f, 12, 4, "  0.1235E+03"},
      {-123.456f, 12, 4, " -0.1235E+03"},
      {123.456f, 12, 5, " 0.12346E+03"},
      {-123.456f, 12, 5, "-0.12346E+03"},
      // Exact halves go away from zero.
      {0.15625f, 12, 4, "  0.1563E+00"},
      {-0.15625f, 12, 4, " -0.1563E+00"},
      {1.25f, 10, 2, "  0.13E+01"},
      {-1.25f, 10, 2, " -0.13E+01"},
      // Scaling down divides: 37025 / 10 is exactly 3702.5.
      {37025.0f, 12, 4, "  0.3703E+05"},
      {-37025.0f, 10, 4, "-.3703E+05"},
      // A carry into a new digit raises the exponent.
      {0.99996f, 12, 4, "  0.1000E+01"},
      {99999.5f, 12, 4, "  0.1000E+06"},
      {9.9995f, 10, 4, "0.1000E+02"},
      {1e-6f, 12, 4, "  0.1000E-05"},
      // Zero, negative zero included: zero digits, exponent +00, no sign.
      {0.0f, 12, 4, "  0.0000E+00"},
      {-0.0f, 12, 4, "  0.0000E+00"},
      {0.0f, 8, 3, ".000E+00"},
      {-0.0f, 10, 4, "0.0000E+00"},
      // Powers and the ends of the single-precision range.
      {1.0f, 12, 4, "  0.1000E+01"},
      {-1.0f, 10, 4, "-.1000E+01"},
      {-1.0f, 8, 3, "********"},
      {0.1f, 12, 4, "  0.1000E+00"},
      {0.001f, 10, 3, " 0.100E-02"},
      {0.5f, 8, 3, ".500E+00"},
      {38.6e9f, 12, 4, "  0.3860E+11"},
      {1234567.0f, 12, 5, " 0.12346E+07"},
      {FLT_MAX, 12, 4, "  0.3403E+39"},
      {std::numeric_limits<float>::denorm_min(), 12, 4, "  0.1401E-44"},
  };
  for (const RealRow& row : rows) {
    SCOPED_TRACE(trace("E", row));
    EXPECT_EQ(format_e(row.value, row.w, row.d), row.field);
  }
}

TEST(FormatNonFinite, NamedRightAlignedShortFormOrAsterisks) {
  struct Row {
    char kind;
    float value;
    int w;
    int d;
    const char* field;
  };
  const Row rows[] = {
      // The long form where it fits.
      {'E', inf, 12, 4, "    Infinity"},
      {'E', -inf, 12, 4, "   -Infinity"},
      {'E', -inf, 10, 4, " -Infinity"},
      {'F', inf, 8, 2, "Infinity"},
      {'E', nan, 12, 4, "         NaN"},
      {'F', nan, 7, 2, "    NaN"},
      // Inf and -Inf where the long form does not fit.
      {'F', inf, 7, 2, "    Inf"},
      {'F', -inf, 8, 2, "    -Inf"},
      {'E', -inf, 8, 3, "    -Inf"},
      {'F', -inf, 4, 1, "-Inf"},
      // Asterisks where even that does not fit.
      {'F', -inf, 3, 1, "***"},
      {'F', nan, 2, 0, "**"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(string(1, row.kind) + std::to_string(row.w) + " of " + std::to_string(row.value));
    const string field = row.kind == 'F' ? format_f(row.value, row.w, row.d)
                                         : format_e(row.value, row.w, row.d);
    EXPECT_EQ(field, row.field);
  }
}

// ---------------------------------------------------------------------------
// Input fields

struct ReadRow {
  const char* field;
  int d;
  float value;
};

TEST(ParseReal, ValuesAndImpliedDecimals) {
  const ReadRow rows[] = {
      // Without a point the last d digits are decimals (G20.10 at the console).
      {"5", 10, 5.0E-10f},
      {"250", 10, 2.5E-8f},
      {"5E3", 10, 5.0E-7f},  // the exponent applies after the implied point
      {"314", 2, 3.14f},
      {"-314", 2, -3.14f},
      {"314E1", 2, 31.4f},
      // With a point the number is taken as written.
      {"5.", 10, 5.0f},
      {".5", 10, 0.5f},
      {"-2.5E3", 10, -2500.0f},
      {"5.0E3", 10, 5000.0f},
      {"+3.", 10, 3.0f},
      {"38.6E9", 10, 38.6E9f},
      {"0.1", 10, 0.1f},
      // Every exponent form: E or D in either case, a sign alone.
      {"1.5E-3", 10, 1.5E-3f},
      {"1.5e3", 10, 1500.0f},
      {"1.5D3", 10, 1500.0f},
      {"1.5d-3", 10, 1.5E-3f},
      {"1.5E+3", 10, 1500.0f},
      {"1.5-3", 10, 1.5E-3f},
      {"1.5+3", 10, 1500.0f},
      {"  0.1234E+02", 4, 12.34f},
      // Blanks anywhere are ignored; an all-blank field is 0.
      {"", 10, 0.0f},
      {"                    ", 10, 0.0f},
      {" 1 . 5 ", 10, 1.5f},
      {"1.5E 3", 10, 1500.0f},
      {"- 2.", 10, -2.0f},
      // A comma ends the field; what follows it is not part of the number.
      {"1.5,xyz", 10, 1.5f},
      {",5", 10, 0.0f},
      // More digits than a 64-bit integer holds still give the value.
      {"12345678901234567890.", 10, 1.2345679E19f},
      // Underflow rounds quietly toward zero; the range's ends are accepted.
      {"1E-50", 10, 0.0f},
      {"3.4E38", 10, 3.4E38f},
      {"-3.4E38", 10, -3.4E38f},
      {"1.4E-45", 10, 1.4E-45f},
  };
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(string("\"") + row.field + "\" with d=" + std::to_string(row.d));
    float value = -99.0f;
    EXPECT_EQ(read_real_field(row.field, row.d, &value), FieldStatus::ok);
    EXPECT_EQ(value, row.value);
  }
}

TEST(ParseReal, NegativeZeroKeepsItsSign) {
  float value = 1.0f;
  ASSERT_EQ(read_real_field("-0.", 10, &value), FieldStatus::ok);
  EXPECT_EQ(value, 0.0f);
  EXPECT_TRUE(std::signbit(value));
}

TEST(ParseReal, InvalidFieldsAndValuesBeyondRange) {
  struct Row {
    const char* field;
    FieldStatus status;
  };
  const Row rows[] = {
      // A letter other than an exponent letter.
      {"abc", FieldStatus::invalid},
      {"1.5X", FieldStatus::invalid},
      {"12a", FieldStatus::invalid},
      {"1.5E3.0", FieldStatus::invalid},
      {"1e5e", FieldStatus::invalid},
      // A second point.
      {"1.2.3", FieldStatus::invalid},
      {"1..", FieldStatus::invalid},
      // Not blank, but no mantissa digit.
      {"+", FieldStatus::invalid},
      {"-", FieldStatus::invalid},
      {".", FieldStatus::invalid},
      {"-.", FieldStatus::invalid},
      {"E5", FieldStatus::invalid},
      {"D3", FieldStatus::invalid},
      {"--1", FieldStatus::invalid},
      // An exponent letter or sign without exponent digits.
      {"1.5E", FieldStatus::invalid},
      {"1.5E+", FieldStatus::invalid},
      {"1.5-", FieldStatus::invalid},
      {"1 E", FieldStatus::invalid},
      // Beyond the range of single precision.
      {"-1.E39", FieldStatus::out_of_range},
      {"1E50", FieldStatus::out_of_range},  // 1E40 after the ten implied decimals
      {"3.5E38", FieldStatus::out_of_range},
      {"1E99999", FieldStatus::out_of_range},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(string("\"") + row.field + "\"");
    float value;
    EXPECT_EQ(read_real_field(row.field, 10, &value), row.status);
    EXPECT_EQ(value, 0.0f);  // a refused field leaves no value behind
  }
}

TEST(ParseInt, SignAndDigitsOnly) {
  struct Row {
    const char* field;
    FieldStatus status;
    int value;
  };
  const Row rows[] = {
      // An optional sign and digits; blanks ignored, all blank is 0.
      {"3", FieldStatus::ok, 3},
      {"12", FieldStatus::ok, 12},
      {"-5", FieldStatus::ok, -5},
      {"+7", FieldStatus::ok, 7},
      {" 4 ", FieldStatus::ok, 4},
      {"1 2", FieldStatus::ok, 12},
      {"", FieldStatus::ok, 0},
      {"  ", FieldStatus::ok, 0},
      {"7,9", FieldStatus::ok, 7},
      // A point, a letter, a lone sign, an exponent: all invalid.
      {"3.0", FieldStatus::invalid, 0},
      {"3.", FieldStatus::invalid, 0},
      {"a", FieldStatus::invalid, 0},
      {"-", FieldStatus::invalid, 0},
      {"1e2", FieldStatus::invalid, 0},
      // Beyond 32 bits.
      {"99999999999", FieldStatus::out_of_range, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(string("\"") + row.field + "\"");
    int value = -99;
    EXPECT_EQ(read_int_field(row.field, &value), row.status);
    if (row.status == FieldStatus::ok) {
      EXPECT_EQ(value, row.value);
    }
    if (row.status != FieldStatus::ok) {
      EXPECT_EQ(value, 0);  // a refused field leaves no value behind
    }
  }
}

}  // namespace
}  // namespace torvisk
