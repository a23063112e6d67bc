// The pure half of the record layer: parsing format lists and converting one
// field at a time, in either direction. Nothing here touches a unit.
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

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
    if (repeat > 0 && d.kind != Descriptor::slash && d.kind != Descriptor::BN)
      list.has_data = true;
  }
  return list;
}

}  // namespace

namespace {

// A statement passes the same literal every time: its address picks a slot
// remembering the list, confirmed by one comparison instead of a search.
struct Recent {
  const std::string* text;
  const FormatList* list;
};
Recent recent_formats[1024];

Recent& recent_slot(std::string_view format) {
  // Fibonacci hashing of the address: literals a few bytes apart take
  // different slots.
  const auto address = std::uint64_t(reinterpret_cast<std::uintptr_t>(format.data()));
  return recent_formats[(address * 0x9E3779B97F4A7C15u) >> 54];
}

// A list not in its slot: found among those parsed, or parsed now.
[[gnu::noinline]] const FormatList& format_looked_up(std::string_view format) {
  // Statements name their lists as literals; each distinct list is parsed once.
  // Kept to the end of the run, never destroyed: nothing reads it at exit.
  static auto& cache = *new std::map<std::string, FormatList, std::less<>>;
  auto found = cache.find(format);
  if (found == cache.end()) found = cache.emplace(std::string(format), parse_uncached(format)).first;
  recent_slot(format) = {&found->first, &found->second};
  return found->second;
}

}  // namespace

const FormatList& cached_format(std::string_view format) {
  const Recent& slot = recent_slot(format);
  if (slot.text && slot.text->size() == format.size() &&
      std::memcmp(slot.text->data(), format.data(), format.size()) == 0)
    return *slot.list;
  return format_looked_up(format);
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
//
// Digits come from integer arithmetic on the exact value: a float is m * 2^e
// with m below 2^24, so the value scaled by a power of ten is an exact ratio
// of wide integers, and rounding halves away from zero is a comparison of the
// remainder with half the divisor. Saved reports hold fields scaled in 64-bit
// long double precision, which can differ from the exact reading only within
// a 64-bit ulp of a rounding half, or for decimal counts too large for the
// wide integers; there the long double reading is still taken, so that no
// field of a report changes.

namespace {

__extension__ typedef unsigned __int128 Wide;

// 10^n, exact for 0 <= n <= 27 (5^27 still fits a 64-bit mantissa). Rounding
// halves only ever meets exponents in that range; beyond it no value of single
// precision can sit exactly on a half.
long double power_of_ten(int n) {
  static constexpr auto table = [] {
    std::array<long double, 28> t{};
    t[0] = 1.0L;
    for (int k = 1; k < 28; ++k) t[k] = t[k - 1] * 10.0L;
    return t;
  }();
  if (n < 28) return table[std::size_t(n)];
  return std::pow(10.0L, static_cast<long double>(n));
}

// x times 10^n. Scaling down divides by the exact power: multiplying by a
// rounded 10^-n would move exact halves such as 3702.5 off their tie.
long double scale(long double x, int n) {
  return n >= 0 ? x * power_of_ten(n) : x / power_of_ten(-n);
}

// Halves away from zero, as step 1 of F states it: add 0.5, drop the fraction.
long double round_half_away(long double non_negative) { return std::trunc(non_negative + 0.5L); }

// 5^n and 10^n as wide integers, for every n whose power fits 128 bits.
constexpr int kWidePowersOfFive = 56;  // 5^55 < 2^128
constexpr int kWidePowersOfTen = 39;   // 10^38 < 2^128
struct WidePowers {
  Wide five[kWidePowersOfFive];
  Wide ten[kWidePowersOfTen];
};
constexpr WidePowers kWide = [] {
  WidePowers p{};
  p.five[0] = p.ten[0] = 1;
  for (int k = 1; k < kWidePowersOfFive; ++k) p.five[k] = p.five[k - 1] * 5;
  for (int k = 1; k < kWidePowersOfTen; ++k) p.ten[k] = p.ten[k - 1] * 10;
  return p;
}();

// Significant bits of x (0 for zero).
int bit_length(Wide x) {
  const auto high = std::uint64_t(x >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = std::uint64_t(x);
  return low ? 64 - __builtin_clzll(low) : 0;
}

// The decimal digits of x, at least min_digits of them (zero-padded), written
// to end just before `end`; returns where they begin.
char* digits_before(char* end, Wide x, int min_digits) {
  char* at = end;
  while (x > UINT64_MAX) {  // beyond 64 bits only for F of values near the float maximum
    constexpr std::uint64_t kChunk = 10000000000000000000u;  // 10^19
    std::uint64_t chunk = std::uint64_t(x % kChunk);
    x /= kChunk;
    for (int k = 0; k < 19; ++k, chunk /= 10) *--at = char('0' + chunk % 10);
  }
  for (auto low = std::uint64_t(x); low != 0; low /= 10) *--at = char('0' + low % 10);
  while (end - at < min_digits) *--at = '0';
  return at;
}

// The decimal digits of a non-negative integral long double, exactly, at most
// 63 of them (the most the formatter ever produced for one value); "0" for
// zero. Only reached for descriptors far outside their usual ranges.
std::string integral_digits(long double integral) {
  if (integral < 0x1p63L) {
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    const char* begin = digits_before(end, Wide(static_cast<std::uint64_t>(integral)), 1);
    return std::string(begin, std::size_t(end - begin));
  }
  // integral = mantissa * 2^shift exactly; the product is built in 32-bit limbs.
  int exponent = 0;
  const long double fraction = std::frexp(integral, &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const int shift = exponent - 64;
  std::vector<std::uint32_t> limbs(std::size_t(shift / 32 + 3), 0);
  const Wide shifted = Wide(mantissa) << (shift % 32);
  for (int k = 0; k < 3; ++k)
    limbs[std::size_t(shift / 32 + k)] = std::uint32_t(shifted >> (32 * k));
  std::string reversed;
  while (!limbs.empty()) {
    std::uint64_t remainder = 0;  // divide the whole number by 10^9
    for (std::size_t k = limbs.size(); k-- > 0;) {
      const std::uint64_t part = (remainder << 32) | limbs[k];
      limbs[k] = std::uint32_t(part / 1000000000u);
      remainder = part % 1000000000u;
    }
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
    for (int k = 0; k < 9; ++k, remainder /= 10) reversed += char('0' + remainder % 10);
  }
  while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
  std::string digits(reversed.rbegin(), reversed.rend());
  if (digits.size() > 63) digits.resize(63);
  return digits;
}

// A field is a dozen characters: one 8-byte store beats a call to memset
// (which the compiler would make of a plain loop) when `room`, the columns
// left in the field from `at`, allows it.
char* fill(char* at, char c, std::size_t n, std::size_t room) {
  if (n <= 8 && room >= 8) {
    char eight[8];
    for (char& e : eight) e = c;
    std::memcpy(at, eight, 8);  // the columns past n are written again after
    return at + n;
  }
  std::memset(at, c, n);
  return at + n;
}

// "00" "01" ... "99": two digits at a time, half the divisions.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The `count` lowest decimal digits of `value`, with leading zeros, at
// at[0, count); a mantissa below 10^9 is worked in 32 bits.
[[gnu::always_inline]] inline void exact_digits(char* at, std::uint64_t value, int count) {
  if (count == 4 && value < 10000) {  // E12.4 and its kin: two pairs
    const auto low = std::uint32_t(value);
    std::memcpy(at, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(at + 2, kDigitPairs + 2 * (low % 100), 2);
    return;
  }
  if (value < (std::uint64_t(1) << 32)) {
    auto low = std::uint32_t(value);
    for (; count >= 2; count -= 2, low /= 100)
      std::memcpy(at + count - 2, kDigitPairs + 2 * (low % 100), 2);
    if (count == 1) at[0] = char('0' + low % 10);
    return;
  }
  for (int k = count; k-- > 0; value /= 10) at[k] = char('0' + value % 10);
}

char* copy(char* at, std::string_view text) {
  for (char c : text) *at++ = c;
  return at;
}

int asterisks(char* out, int w) {
  const int n = std::max(w, 0);
  std::memset(out, '*', std::size_t(n));
  return n;
}

int right_aligned(char* out, std::string_view form, int w) {
  if (int(form.size()) > w) return asterisks(out, w);
  const std::size_t blanks = std::size_t(w) - form.size();
  std::memset(out, ' ', blanks);
  std::memcpy(out + blanks, form.data(), form.size());
  return w;
}

// A zero divisor or a singular matrix leaves NaN or an infinity in a result.
int non_finite(char* out, float value, int w) {
  if (std::isnan(value)) return right_aligned(out, "NaN", w);
  const bool negative = value < 0;
  const std::string_view long_form = negative ? "-Infinity" : "Infinity";
  if (int(long_form.size()) <= w) return right_aligned(out, long_form, w);
  return right_aligned(out, negative ? "-Inf" : "Inf", w);
}

// A finite float's magnitude as m * 2^e exactly.
struct Binary {
  std::uint32_t m;
  int e;
};

Binary binary_of(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const int biased = int(bits >> 23 & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  // A subnormal keeps its few significant bits: its m stays small.
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000, biased - 150};
}

// The F field: sign, integer digits, point, d fraction digits, right-aligned.
// `digits` are those of the magnitude times 10^d rounded, zero-padded to at
// least d.
int f_field(char* out, float value, int w, int d, std::string_view digits, bool rounded_zero) {
  // A value that rounds to zero carries no sign, -0.004 and -0.0 included.
  const bool sign = value < 0 && !rounded_zero;
  std::string_view integer =
      rounded_zero ? std::string_view() : digits.substr(0, digits.size() - std::size_t(d));
  int free_columns = w - int(sign + integer.size() + 1 + std::size_t(d));
  const bool leading_zero = integer.empty() && free_columns >= 1;
  if (leading_zero) --free_columns;
  if (free_columns < 0) return asterisks(out, w);
  char* at = out;
  at = fill(at, ' ', std::size_t(free_columns), std::size_t(w));
  if (sign) *at++ = '-';
  if (leading_zero) *at++ = '0';
  at = copy(at, integer);
  *at++ = '.';
  if (rounded_zero)
    fill(at, '0', std::size_t(d), std::size_t(d));
  else
    copy(at, digits.substr(integer.size(), std::size_t(d)));
  return w;
}

// The E field: sign, "0" when there is room, point, d digits of the mantissa,
// exponent letter, sign and at least two digits.
int e_field(char* out, float value, int w, int d, std::string_view digits, int exponent) {
  const bool negative = value < 0;  // a negative zero is not negative here
  int free_columns = w - (d + 1) - 4 - (negative ? 1 : 0);
  const bool leading_zero = free_columns >= 1;
  if (leading_zero) --free_columns;
  if (free_columns < 0) return asterisks(out, w);
  char* at = out;
  at = fill(at, ' ', std::size_t(free_columns), std::size_t(w));
  if (negative) *at++ = '-';
  if (leading_zero) *at++ = '0';
  *at++ = '.';
  at = copy(at, digits);
  *at++ = 'E';
  *at++ = exponent < 0 ? '-' : '+';
  const int power = exponent < 0 ? -exponent : exponent;  // at most 45 for a float
  *at++ = char('0' + power / 10);
  *at++ = char('0' + power % 10);
  return int(at - out);
}

// The E field as e_field writes it, the mantissa given as a d-digit integer:
// the hot path of every report, kept inline in format_e.
[[gnu::always_inline]] inline int e_field_of(char* out, bool negative, int w, int d, std::uint64_t mantissa, int exponent) {
  int free_columns = w - (d + 1) - 4 - (negative ? 1 : 0);
  const bool leading_zero = free_columns >= 1;
  if (leading_zero) --free_columns;
  if (free_columns < 0) return asterisks(out, w);
  char* at = fill(out, ' ', std::size_t(free_columns), std::size_t(w));
  if (negative) *at++ = '-';
  if (leading_zero) *at++ = '0';
  *at++ = '.';
  exact_digits(at, mantissa, d);
  at += d;
  *at++ = 'E';
  *at++ = exponent < 0 ? '-' : '+';
  const int power = exponent < 0 ? -exponent : exponent;  // at most 45 for a float
  std::memcpy(at, kDigitPairs + 2 * power, 2);
  return w;
}

// F's rounded magnitude |value| * 10^d in 64-bit long double precision: exact
// whenever that product fits 64 bits, and reached otherwise.
std::string long_double_f_digits(float value, int d, bool* zero) {
  const long double rounded = round_half_away(scale(std::fabs(static_cast<long double>(value)), d));
  *zero = rounded == 0;
  std::string digits = integral_digits(rounded);
  if (int(digits.size()) < d) digits.insert(0, std::size_t(d) - digits.size(), '0');
  return digits;
}

// E's mantissa and exponent in 64-bit long double precision, for a value
// within a 64-bit ulp of a rounding half, and for unusual decimal counts.
std::string long_double_e_digits(float value, int d, int* exponent_out) {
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
  *exponent_out = exponent;
  std::string digits = integral_digits(mantissa);
  digits.insert(0, std::size_t(d) - std::min(digits.size(), std::size_t(d)), '0');
  return digits;
}

// The integer part of a non-negative ratio n / q and where its fraction lies:
// below a half (-1), on it (0), above it (1), and whether it lies so near the
// half that a 64-bit long double scaling could have landed on its other side.
struct Quotient {
  Wide integer;
  int side;
  bool near_half;
};

// `tolerance` is the scaled value's whole range, 10^d: the long double
// scaling erred by at most a few 64-bit ulps of a value below it.
Quotient divide(Wide n, Wide q, std::uint64_t tolerance) {
  Wide integer, remainder;
  if ((q & (q - 1)) == 0) {  // a power of two: a shift
    const int shift = bit_length(q) - 1;
    integer = n >> shift;
    remainder = n & (q - 1);
  } else if ((n >> 64) == 0 && (q >> 64) == 0) {
    integer = std::uint64_t(n) / std::uint64_t(q);
    remainder = std::uint64_t(n) % std::uint64_t(q);
  } else {
    integer = n / q;
    remainder = n % q;
  }
  const Wide twice = remainder * 2;  // q < 2^127: no overflow
  const int side = twice < q ? -1 : twice == q ? 0 : 1;
  const Wide distance = twice < q ? q - twice : twice - q;  // |2 fraction - 1| * q
  // Within 2^-55 * tolerance of the half, in units of 1/(2q), rounded up.
  const Wide limit = (q >> 97) == 0 ? ((q * tolerance) >> 55) + 1 : ((q >> 55) + 1) * tolerance;
  const bool near_half = side != 0 && distance <= limit;
  return {integer, side, near_half};
}

// |value| * 10^n = m * 2^e * 10^n as an exact ratio; false when its parts
// would not fit 128 bits (only for unusual decimal counts).
bool scaled_ratio(Binary b, int n, Wide* numerator, Wide* divisor) {
  if (n >= 0) {
    if (n >= kWidePowersOfFive || bit_length(b.m) + bit_length(kWide.five[n]) > 127) return false;
    const Wide odd = Wide(b.m) * kWide.five[n];  // times 2^n, folded into the shift
    const int shift = n + b.e;
    if (shift >= 0) {
      if (bit_length(odd) + shift > 127) return false;
      *numerator = odd << shift;
      *divisor = 1;
    } else {
      *numerator = odd;
      *divisor = -shift > 126 ? 0 : Wide(1) << -shift;  // 0: the value is far below one
    }
    return true;
  }
  // 10^p = 5^p * 2^p: the power of two joins the float's own.
  const int p = -n;
  if (p >= kWidePowersOfFive) return false;
  const Wide five = kWide.five[p];
  const int shift = b.e - p;
  if (shift >= 0) {
    if (bit_length(b.m) + shift > 127) return false;
    *numerator = Wide(b.m) << shift;
    *divisor = five;
  } else {
    *numerator = b.m;
    *divisor = bit_length(five) - shift > 126 ? 0 : five << -shift;  // 0: far below one
  }
  return true;
}

// A first guess at X, 10^(X-1) <= |v| < 10^X, from the binary exponent and a
// double comparison; the exact integer part of |v| * 10^(d-X) confirms it.
[[gnu::always_inline]] inline int decimal_exponent_guess(float magnitude, Binary b) {
  static constexpr int kLowest = -46, kHighest = 40;
  static constexpr auto powers = [] {
    std::array<double, kHighest - kLowest + 1> t{};
    t[-kLowest] = 1;
    for (int k = 1; k <= kHighest; ++k)
      t[std::size_t(k - kLowest)] = t[std::size_t(k - 1 - kLowest)] * 10;
    for (int k = -1; k >= kLowest; --k)
      t[std::size_t(k - kLowest)] = t[std::size_t(k + 1 - kLowest)] / 10;
    return t;
  }();
  const int log2 = bit_length(b.m) - 1 + b.e;
  const int floor_guess =
      (log2 * 78913) >> 18;  // floor(log2 * log10(2)): floor(log10 |v|) or one less
  return floor_guess + 1 + (double(magnitude) >= powers[std::size_t(floor_guess + 1 - kLowest)]);
}

// 10^k in double precision, within half a double ulp and a 64-bit ulp per
// factor of ten of the truth: each is built in long double, then rounded once.
constexpr int kQuickLowest = -40, kQuickHighest = 60;
constexpr auto kQuickPowers = [] {
  std::array<double, kQuickHighest - kQuickLowest + 1> t{};
  long double up = 1, down = 1;
  t[-kQuickLowest] = 1;
  for (int k = 1; k <= kQuickHighest; ++k) t[std::size_t(k - kQuickLowest)] = double(up *= 10);
  for (int k = -1; k >= kQuickLowest; --k) t[std::size_t(k - kQuickLowest)] = double(down /= 10);
  return t;
}();

// E's rounded mantissa M and exponent X read in double precision, where that
// reading provably gives the exact one's: |v| * 10^(d-X) in double is within
// 2^-51 of its value relative to 10^d, so when it lies more than 2^-44 * 10^d
// from a rounding half and from the ends of [10^(d-1), 10^d), the exact value
// rounds the same way. False elsewhere (exact halves such as 0.15625 under
// E12.4, about one value in 10^9 else): the exact ratio then decides.
[[gnu::always_inline]] inline bool quick_e_mantissa(float magnitude, int d, int exponent, std::uint64_t* mantissa,
                      int* exponent_out) {
  const double lowest = kQuickPowers[std::size_t(d - 1 - kQuickLowest)];
  const double beyond = kQuickPowers[std::size_t(d - kQuickLowest)];
  const double margin = beyond * 0x1p-44;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int k = d - exponent;
    if (k < kQuickLowest || k > kQuickHighest) return false;
    const double scaled = double(magnitude) * kQuickPowers[std::size_t(k - kQuickLowest)];
    if (scaled >= beyond) {
      ++exponent;
      continue;
    }
    if (scaled < lowest) {
      --exponent;
      continue;
    }
    if (scaled < lowest + margin || scaled > beyond - margin) return false;
    const auto integer = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - double(integer);  // exact
    if (std::fabs(fraction - 0.5) <= margin) return false;
    *mantissa = integer + (fraction > 0.5 ? 1 : 0);
    *exponent_out = exponent;
    return true;
  }
  return false;
}

}  // namespace

int format_i(char* out, int value, int w) {
  char buffer[16];
  char* const end = buffer + sizeof buffer;
  const long long v = value;
  char* begin = digits_before(end, Wide(v < 0 ? -v : v), 1);
  if (v < 0) *--begin = '-';
  return right_aligned(out, std::string_view(begin, std::size_t(end - begin)), w);
}

int format_f(char* out, float value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(out, value, w);
  if (d < 0) record_io_misuse("F with negative decimals");
  // The rounded magnitude |value| * 10^d = m * 5^d * 2^(e+d), halves away
  // from zero. Up to d = 17, m * 5^d fits 64 bits, and the long double
  // product was exact.
  const Binary b = binary_of(value);
  const int shift = b.e + d;
  const std::uint64_t odd = d <= 17 ? b.m * std::uint64_t(kWide.five[d]) : 0;
  if (d > 17 || (shift >= 0 && bit_length(odd) + shift > 127)) {
    bool zero = false;
    const std::string digits = long_double_f_digits(value, d, &zero);
    return f_field(out, value, w, d, digits, zero);
  }
  Wide rounded = 0;
  if (shift >= 0) {
    rounded = Wide(odd) << shift;
    // At 2^63 and above the product is an integer of 64 bits whose ulp is 1:
    // adding the half was a tie, rounded to even.
    if ((rounded >> 63) == 1 && (rounded & 1)) rounded += 1;
  } else if (-shift <= 64) {
    rounded = (Wide(odd) + (Wide(1) << (-shift - 1))) >> -shift;
  }  // else below a half: odd < 2^64 <= 2^(-shift-1)
  char buffer[48];
  char* const end = buffer + sizeof buffer;
  const char* begin = digits_before(end, rounded, d);
  return f_field(out, value, w, d, std::string_view(begin, std::size_t(end - begin)), rounded == 0);
}

// Every E field that the quick reading cannot settle: infinities and NaN,
// zero, unusual decimal counts, values near a rounding half. Kept out of line
// so the common field pays for none of its registers.
[[gnu::noinline]] static int format_e_settled_slowly(char* out, float value, int w, int d) {
  if (!std::isfinite(value)) return non_finite(out, value, w);
  if (d < 1) record_io_misuse("E with no decimals");
  const bool negative = value < 0;  // a negative zero is not negative here
  if (d <= 9) {
    if (value == 0) return e_field_of(out, negative, w, d, 0, 0);
    const float magnitude = std::fabs(value);
    const std::uint64_t lowest = std::uint64_t(kWide.ten[d - 1]),
                        beyond = std::uint64_t(kWide.ten[d]);
    // X with 10^(X-1) <= |v| < 10^X: guessed, then confirmed (or moved by
    // one) by the integer part of |v| * 10^(d-X).
    const Binary b = binary_of(value);
    int exponent = decimal_exponent_guess(magnitude, b);
    std::uint64_t mantissa = 0;
    int quick_exponent = 0;
    bool found = quick_e_mantissa(magnitude, d, exponent, &mantissa, &quick_exponent);
    if (found) exponent = quick_exponent;
    for (int attempt = 0; !found && attempt < 4; ++attempt) {
      Wide numerator = 0, divisor = 0;
      if (!scaled_ratio(b, d - exponent, &numerator, &divisor)) break;
      const Quotient q = divisor == 0 ? Quotient{0, -1, false} : divide(numerator, divisor, beyond);
      if (q.integer >= beyond) {
        ++exponent;
      } else if (q.integer < lowest) {
        --exponent;
      } else if (q.near_half) {
        break;
      } else {
        mantissa = std::uint64_t(q.integer) + (q.side >= 0 ? 1 : 0);
        found = true;
      }
    }
    if (found) {
      if (mantissa >= beyond) {  // 0.99996 under E12.4: the carry makes a new digit
        mantissa = lowest;
        ++exponent;
      }
      return e_field_of(out, negative, w, d, mantissa, exponent);
    }
  }
  int exponent = 0;
  const std::string digits = long_double_e_digits(value, d, &exponent);
  return e_field(out, value, w, d, digits, exponent);
}

[[gnu::always_inline]] inline int format_e_quickly(char* out, float value, int w, int d) {
  // The common field: zero, or a finite value whose double reading decides
  // its mantissa (as format_e_settled_slowly would first try).
  if (d >= 1 && d <= 9 && std::isfinite(value)) {
    if (value == 0) return e_field_of(out, false, w, d, 0, 0);  // -0 too has no sign
    const float magnitude = std::fabs(value);
    const Binary b = binary_of(value);
    std::uint64_t mantissa = 0;
    int exponent = 0;
    if (quick_e_mantissa(magnitude, d, decimal_exponent_guess(magnitude, b), &mantissa,
                         &exponent)) {
      if (mantissa >= std::uint64_t(kWide.ten[d])) {  // the carry makes a new digit
        mantissa = std::uint64_t(kWide.ten[d - 1]);
        ++exponent;
      }
      return e_field_of(out, value < 0, w, d, mantissa, exponent);
    }
  }
  return format_e_settled_slowly(out, value, w, d);
}

int format_e(char* out, float value, int w, int d) {
  // Four decimals (E12.4) are nearly every report's: their constants fold.
  if (d == 4) return format_e_quickly(out, value, w, 4);
  return format_e_quickly(out, value, w, d);
}

std::string format_i(int value, int w) {
  std::string field(std::size_t(std::max(w, 0)), ' ');
  format_i(field.data(), value, w);
  return field;
}

std::string format_f(float value, int w, int d) {
  std::string field(std::size_t(std::max(w, 0)), ' ');
  format_f(field.data(), value, w, d);
  return field;
}

std::string format_e(float value, int w, int d) {
  std::string field(std::size_t(std::max(w, 0)), ' ');
  format_e(field.data(), value, w, d);
  return field;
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
