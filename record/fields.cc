// The pure half of the record layer: parsing format lists and converting one
// field at a time, in either direction. Nothing here touches a unit.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "record/fields.h"
#include "record/record_io_internal.h"

namespace torvisk {

[[noreturn]] void record_io_misuse(const char* what) {
  std::fprintf(stderr, "record I/O misused: %s\n", what);
  std::abort();
}

// ---------------------------------------------------------------------------
// Format lists

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Reads the digits at text[*at], if any; -1 when there are none.
int take_number(std::string_view text, std::size_t* at) {
  if (*at >= text.size() || !is_digit(text[*at])) return -1;
  int n = 0;
  while (*at < text.size() && is_digit(text[*at])) n = n * 10 + (text[(*at)++] - '0');
  return n;
}

// Reads ".d" of Fw.d, Ew.d and Gw.d.
int take_decimals(std::string_view text, std::size_t* at) {
  if (*at >= text.size() || text[*at] != '.') record_io_misuse("descriptor without .d");
  ++*at;
  const int d = take_number(text, at);
  if (d < 0) record_io_misuse("descriptor without decimals");
  return d;
}

FormatList parse_uncached(std::string_view format) {
  std::string text;
  for (char c : format)
    if (c != ' ') text += upper(c);
  if (text.size() < 2 || text.front() != '(' || text.back() != ')')
    record_io_misuse("format list not in parentheses");
  text = text.substr(1, text.size() - 2);

  FormatList list;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ',') {
      ++at;
      continue;
    }
    const int count = take_number(text, &at);
    if (at >= text.size()) record_io_misuse("repeat count without descriptor");
    const char letter = text[at++];
    const int repeat = count < 0 ? 1 : count;
    Descriptor d{Descriptor::A, 0, 0};
    switch (letter) {
      case '/': d.kind = Descriptor::slash; break;
      case 'X':
        // nX is one descriptor skipping n columns, not n repeats of 1X.
        list.items.push_back({Descriptor::X, repeat, 0});
        continue;
      case 'B':
        if (at >= text.size() || text[at] != 'N') record_io_misuse("unknown descriptor B");
        ++at;
        d.kind = Descriptor::BN;
        break;
      case 'A':
        d.kind = Descriptor::A;
        d.width = std::max(0, take_number(text, &at));
        break;
      case 'I':
        d.kind = Descriptor::I;
        d.width = take_number(text, &at);
        if (d.width <= 0) record_io_misuse("I without width");
        break;
      case 'F':
      case 'E':
      case 'G':
        d.kind = letter == 'F' ? Descriptor::F : letter == 'E' ? Descriptor::E : Descriptor::G;
        d.width = take_number(text, &at);
        if (d.width <= 0) record_io_misuse("real descriptor without width");
        d.decimals = take_decimals(text, &at);
        break;
      default: record_io_misuse("unknown edit descriptor");
    }
    for (int k = 0; k < repeat; ++k) list.items.push_back(d);
  }
  return list;
}

}  // namespace

const FormatList& cached_format(std::string_view format) {
  // Statements name their lists as literals; each distinct list is parsed once.
  static std::map<std::string, FormatList, std::less<>> cache;
  auto found = cache.find(format);
  if (found == cache.end()) found = cache.emplace(std::string(format), parse_uncached(format)).first;
  return found->second;
}

FormatList parse_format(std::string_view format) { return cached_format(format); }

std::string FormatList::str() const {
  std::string out;
  for (const Descriptor& d : items) {
    if (!out.empty()) out += ' ';
    switch (d.kind) {
      case Descriptor::A: out += d.width ? "A" + std::to_string(d.width) : "A"; break;
      case Descriptor::I: out += "I" + std::to_string(d.width); break;
      case Descriptor::F:
      case Descriptor::E:
      case Descriptor::G:
        out += d.kind == Descriptor::F ? 'F' : d.kind == Descriptor::E ? 'E' : 'G';
        out += std::to_string(d.width) + "." + std::to_string(d.decimals);
        break;
      case Descriptor::X: out += std::to_string(d.width) + "X"; break;
      case Descriptor::slash: out += "/"; break;
      case Descriptor::BN: out += "BN"; break;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Output fields

namespace {

// 10^n, exact for 0 <= n <= 27 (5^27 still fits a 64-bit mantissa). Rounding
// halves only ever meets exponents in that range; beyond it no value of single
// precision can sit exactly on a half.
long double power_of_ten(int n) {
  static const auto table = [] {
    std::array<long double, 28> t{};
    t[0] = 1.0L;
    for (int k = 1; k < 28; ++k) t[k] = t[k - 1] * 10.0L;
    return t;
  }();
  if (n < 28) return table[n];
  return std::pow(10.0L, static_cast<long double>(n));
}

// x times 10^n. Scaling down divides by the exact power: multiplying by a
// rounded 10^-n would move exact halves such as 3702.5 off their tie.
long double scale(long double x, int n) {
  return n >= 0 ? x * power_of_ten(n) : x / power_of_ten(-n);
}

// Halves away from zero, as step 1 of F states it: add 0.5, drop the fraction.
long double round_half_away(long double non_negative) { return std::trunc(non_negative + 0.5L); }

// The decimal digits of a non-negative integral value ("0" for zero). The
// value can exceed 64 bits (F of 3E38); printing an integral long double is exact.
std::string integer_digits(long double integral) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0Lf", integral);
  return buffer;
}

std::string asterisks(int w) { return std::string(std::size_t(std::max(w, 0)), '*'); }

std::string right_aligned(const std::string& form, int w) {
  if (int(form.size()) > w) return asterisks(w);
  return std::string(std::size_t(w) - form.size(), ' ') + form;
}

// A zero divisor or a singular matrix leaves NaN or an infinity in a result.
std::string non_finite(float value, int w) {
  if (std::isnan(value)) return right_aligned("NaN", w);
  const bool negative = value < 0;
  const std::string long_form = negative ? "-Infinity" : "Infinity";
  if (int(long_form.size()) <= w) return right_aligned(long_form, w);
  return right_aligned(negative ? "-Inf" : "Inf", w);
}

}  // namespace

std::string format_i(int value, int w) {
  const long long v = value;
  const std::string form = (v < 0 ? "-" : "") + std::to_string(v < 0 ? -v : v);
  return right_aligned(form, w);
}

std::string format_f(float value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  const long double rounded = round_half_away(scale(std::fabs(static_cast<long double>(value)), d));
  std::string integer;
  std::string fraction(std::size_t(d), '0');
  if (rounded != 0) {
    const std::string digits = integer_digits(rounded);
    if (int(digits.size()) <= d) {
      fraction.replace(fraction.size() - digits.size(), digits.size(), digits);
    } else {
      integer = digits.substr(0, digits.size() - d);
      fraction = digits.substr(digits.size() - d);
    }
  }
  // A value that rounds to zero carries no sign, -0.004 and -0.0 included.
  const std::string sign = (value < 0 && rounded != 0) ? "-" : "";
  int free_columns = w - int(sign.size() + integer.size() + 1 + fraction.size());
  if (integer.empty() && free_columns >= 1) {
    integer = "0";
    --free_columns;
  }
  if (free_columns < 0) return asterisks(w);
  return std::string(std::size_t(free_columns), ' ') + sign + integer + "." + fraction;
}

std::string format_e(float value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(value, w);
  if (d < 1) record_io_misuse("E with no decimals");
  const long double magnitude = std::fabs(static_cast<long double>(value));
  const long double lowest = power_of_ten(d - 1);  // 10^(d-1) <= M < 10^d
  const long double beyond = power_of_ten(d);
  long double mantissa = 0;
  int exponent = 0;
  if (magnitude != 0) {
    // X with 10^(X-1) <= |v| < 10^X; the logarithm only gives a first guess.
    exponent = int(std::floor(std::log10(magnitude))) + 1;
    long double scaled = scale(magnitude, d - exponent);
    while (scaled >= beyond) scaled = scale(magnitude, d - ++exponent);
    while (scaled < lowest) scaled = scale(magnitude, d - --exponent);
    mantissa = round_half_away(scaled);
    if (mantissa >= beyond) {  // 0.99996 under E12.4: the carry makes a new digit
      mantissa = lowest;
      ++exponent;
    }
  }
  const bool negative = value < 0;  // a negative zero is not negative here
  std::string digits = integer_digits(mantissa);
  digits.insert(0, std::size_t(d) - std::min(digits.size(), std::size_t(d)), '0');
  const int power = exponent < 0 ? -exponent : exponent;
  std::string form = "." + digits + "E" + (exponent < 0 ? "-" : "+") + (power < 10 ? "0" : "") +
                     std::to_string(power);
  int free_columns = w - (d + 1) - 4 - (negative ? 1 : 0);
  if (free_columns >= 1) {
    form.insert(0, "0");
    --free_columns;
  }
  if (free_columns < 0) return asterisks(w);
  return std::string(std::size_t(free_columns), ' ') + (negative ? "-" : "") + form;
}

// ---------------------------------------------------------------------------
// Input fields

namespace {

// A comma ends a field early; blanks anywhere in it are ignored.
std::string number_text(std::string_view field) {
  const std::size_t comma = field.find(',');
  if (comma != std::string_view::npos) field = field.substr(0, comma);
  std::string text;
  for (char c : field)
    if (c != ' ') text += c;
  return text;
}

}  // namespace

FieldStatus read_real_field(std::string_view field, int d, float* value) {
  const std::string t = number_text(field);
  *value = 0;
  if (t.empty()) return FieldStatus::ok;
  std::size_t i = 0;
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';

  // The mantissa as an exact integer. A full 20-column field holds up to 20
  // digits, beyond 64 bits, so the integer is kept in 128 bits and rounded to
  // the 64-bit mantissa once; digits past 38 (longer than any field) only
  // shift the decimal exponent.
  __extension__ typedef unsigned __int128 Digits;
  const Digits kDigitsLimit = ~Digits(0) / 10 - 9;
  Digits mantissa = 0;
  int digits = 0, fraction_digits = 0, dropped = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (is_digit(c)) {
      ++digits;
      if (point) ++fraction_digits;
      if (mantissa <= kDigitsLimit)
        mantissa = mantissa * 10 + Digits(c - '0');
      else
        ++dropped;
    } else if (c == '.') {
      if (point) return FieldStatus::invalid;
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return FieldStatus::invalid;

  // Exponent: E or D (either case) with an optional sign, or a bare sign (1.5-3).
  long exponent = 0;
  if (i < t.size()) {
    const char letter = upper(t[i]);
    if (letter == 'E' || letter == 'D')
      ++i;
    else if (t[i] != '+' && t[i] != '-')
      return FieldStatus::invalid;
    bool exponent_negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) exponent_negative = t[i++] == '-';
    if (i == t.size()) return FieldStatus::invalid;
    for (; i < t.size(); ++i) {
      if (!is_digit(t[i])) return FieldStatus::invalid;
      exponent = std::min(exponent * 10 + (t[i] - '0'), 100000L);
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (mantissa == 0) {
    *value = negative ? -0.0f : 0.0f;
    return FieldStatus::ok;
  }
  // Without a point the last d digits are decimals; the exponent applies after.
  const long power = exponent + dropped - (point ? fraction_digits : d);
  if (power > 5000) return FieldStatus::out_of_range;
  long double exact = power < -5000 ? 0.0L : scale(static_cast<long double>(mantissa), int(power));
  const float single = static_cast<float>(exact);
  if (std::isinf(single)) return FieldStatus::out_of_range;
  *value = negative ? -single : single;
  return FieldStatus::ok;
}

FieldStatus read_int_field(std::string_view field, int* value) {
  const std::string t = number_text(field);
  *value = 0;
  if (t.empty()) return FieldStatus::ok;
  std::size_t i = 0;
  bool negative = false;
  if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
  if (i == t.size()) return FieldStatus::invalid;
  long long magnitude = 0;
  for (; i < t.size(); ++i) {
    if (!is_digit(t[i])) return FieldStatus::invalid;
    magnitude = std::min(magnitude * 10 + (t[i] - '0'), 1LL << 40);
  }
  const long long v = negative ? -magnitude : magnitude;
  if (v > INT32_MAX || v < INT32_MIN) return FieldStatus::out_of_range;
  *value = int(v);
  return FieldStatus::ok;
}

}  // namespace torvisk
