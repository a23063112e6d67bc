// Shortest round-trip digits against 128-bit powers of ten, computed while
// compiling from exact integers: for most doubles one product and a division by
// 1000 find them; at a power of two, where the rounding interval is lopsided,
// three products rounded to odd. Then the digits are laid out as the library
// lays them out, eight at a time.
#include "results/number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace torvisk::results {
namespace {

__extension__ typedef unsigned __int128 uint128;

// floor(e * log2(10)), floor(e * log10(2)) and floor(e * log10(2) + log10(3/4)) by
// fixed-point products, exact over the exponents of doubles (the tests write every one).
constexpr int floor_log2_pow10(int e) { return (e * 1741647) >> 19; }
constexpr int floor_log10_pow2(int e) { return (e * 1262611) >> 22; }
constexpr int floor_log10_three_quarters_pow2(int e) { return (e * 1262611 - 524031) >> 22; }

struct Pow10 {
  uint64_t hi, lo;
};

constexpr int kMinPow10 = -292;  // the largest double needs 10^-292
constexpr int kMaxPow10 = 326;   // the smallest subnormal needs 10^326 (two digits to spare)

// An unsigned integer of 32-bit limbs, least significant first, big enough for
// 2^1216 (10^326 takes 1083 bits).
struct Wide {
  static constexpr int kLimbs = 40;
  uint32_t limb[kLimbs] = {};

  constexpr int bits() const {
    for (int i = kLimbs - 1; i >= 0; --i)
      if (limb[i]) return 32 * i + (32 - __builtin_clz(limb[i]));
    return 0;
  }
  constexpr bool bit(int n) const { return n >= 0 && (limb[n / 32] >> (n % 32)) & 1; }
  constexpr void times10() {
    uint64_t carry = 0;
    for (uint32_t& l : limb) {
      const uint64_t t = uint64_t(l) * 10 + carry;
      l = uint32_t(t);
      carry = t >> 32;
    }
  }
  constexpr void over10() {
    uint64_t rest = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
      const uint64_t t = (rest << 32) | limb[i];
      limb[i] = uint32_t(t / 10);
      rest = t % 10;
    }
  }
  // The top 128 bits (shifted up when shorter), plus one (`ceiling`: plus one only when a bit
  // below them is set): upper bounds of the scaled power.
  constexpr Pow10 top_plus_one(bool ceiling = false) const {
    const int n = bits();
    uint64_t hi = 0, lo = 0;
    for (int i = 0; i < 128; ++i) {
      const bool b = bit(n - 1 - i);
      if (i < 64) hi |= uint64_t(b) << (63 - i);
      else lo |= uint64_t(b) << (127 - i);
    }
    bool below = !ceiling;
    for (int i = 0; i < n - 128 && !below; ++i) below = bit(i);
    if (below && ++lo == 0) ++hi;
    return {hi, lo};
  }
};

// g(p) = floor(10^p * 2^-r) + 1 with 2^127 <= g(p) < 2^128, or (ceiling) the least integer
// at or above 10^p * 2^-r.
constexpr std::array<Pow10, kMaxPow10 - kMinPow10 + 1> make_powers(bool ceiling) {
  std::array<Pow10, kMaxPow10 - kMinPow10 + 1> table{};
  Wide w;
  w.limb[0] = 1;
  for (int p = 0; p <= kMaxPow10; ++p, w.times10()) table[p - kMinPow10] = w.top_plus_one(ceiling);
  // floor(floor(x / 10) / 10) = floor(x / 100): dividing 2^1216 by ten at a time keeps each
  // negative power's leading bits exact (none of them is exact: all have bits below).
  Wide v;
  v.limb[Wide::kLimbs - 2] = 1;  // 2^1216
  for (int p = -1; p >= kMinPow10; --p) {
    v.over10();
    table[p - kMinPow10] = v.top_plus_one();
  }
  return table;
}

constexpr auto kPowers = make_powers(false);
constexpr auto kCeilingPowers = make_powers(true);

// The product's integer part with the rest folded into the last bit ("round to odd"): one
// comparison of it against a candidate's scaled midpoint then decides exactly. The table's
// + 1 adds at most one unit below, which is why a remainder of 1 counts as none.
inline uint64_t round_to_odd(const Pow10& g, uint64_t cp) {
  const uint128 x = uint128(g.lo) * cp;
  const uint128 y = uint128(g.hi) * cp + (x >> 64);
  const uint64_t y1 = uint64_t(y >> 64);
  const uint64_t y0 = uint64_t(y);
  return y1 | (y0 > 1);
}

struct Decimal {
  uint64_t digits;  // without trailing zeros
  int exponent;     // value = digits * 10^exponent
};

// Short values come out of the search with a dozen zeros behind their digits: strip eight,
// four, two and one at a time rather than one by one.
inline void remove_trailing_zeros(Decimal& d) {
  if (d.digits % 10 != 0) return;  // the usual case: 16 or 17 digits, none of them zeros
  d.digits /= 10;
  ++d.exponent;
  for (const auto& [power, count] : {std::pair<uint64_t, int>{100000000u, 8}, {10000u, 4},
                                     {100u, 2}, {10u, 1}}) {
    while (d.digits % power == 0) {
      d.digits /= power;
      d.exponent += count;
    }
  }
}

// The shortest digits for c * 2^q when its neighbours are equally far (every double but the
// powers of two), by one product: the value's midpoint with the next one up, scaled by a power
// of ten so that the interval is 100 to 1000 units wide, is divided by 1000. The remainder
// against the half-width says whether those digits lie inside the interval; if not, the
// digit after them is found from the same product, and only a tie looks at the bits again.
inline Decimal nearest_by_one_product(uint64_t c, int q) {
  constexpr int kappa = 2;
  const bool even = (c & 1) == 0;  // then both ends of the interval read back as this value
  const uint64_t two_fc = 2 * c;
  const int minus_k = floor_log10_pow2(q) - kappa;
  const Pow10& g = kCeilingPowers[-minus_k - kMinPow10];
  const int beta = q + floor_log2_pow10(-minus_k);
  const uint32_t delta = uint32_t(g.hi >> (63 - beta));  // 100 <= delta < 1000

  // The upper midpoint's integer part, and whether it is an integer.
  const uint64_t z_input = (two_fc | 1) << beta;
  const uint128 zx = uint128(g.lo) * z_input;
  const uint128 zy = uint128(g.hi) * z_input + (zx >> 64);
  const uint64_t z = uint64_t(zy >> 64);
  const bool z_is_integer = uint64_t(zy) == 0;

  // The parity of the integer part of two_f * 2^q * 10^-minus_k / 2, and whether that
  // product is an integer: the lower 128 bits of the product decide both.
  auto parity = [&](uint64_t two_f, bool& is_integer) {
    const uint64_t high = two_f * g.hi + uint64_t((uint128(two_f) * g.lo) >> 64);
    const uint64_t low = two_f * g.lo;
    is_integer = ((high << beta) | (low >> (64 - beta))) == 0;
    return ((high >> (64 - beta)) & 1) != 0;
  };

  Decimal d{z / 1000, minus_k + kappa + 1};
  uint32_t r = uint32_t(z - 1000 * d.digits);
  bool longer = false;
  if (r < delta) {
    // The upper end belongs to the interval only when the mantissa is even.
    if (r == 0 && z_is_integer && !even) {
      --d.digits;
      r = 1000;
      longer = true;
    }
  } else if (r > delta) {
    longer = true;
  } else {
    bool x_is_integer;
    const bool x_parity = parity(two_fc - 1, x_is_integer);
    if (!(x_parity || (x_is_integer && even))) longer = true;
  }
  if (!longer) {
    remove_trailing_zeros(d);
    return d;
  }

  // One digit more: the digit nearest the value.
  d.digits *= 10;
  d.exponent = minus_k + kappa;
  uint32_t dist = r - (delta / 2) + 50;
  const bool approx_y_parity = ((dist ^ 50) & 1) != 0;
  const bool divisible = dist % 100 == 0;
  dist /= 100;
  d.digits += dist;
  if (divisible) {
    bool y_is_integer;
    const bool y_parity = parity(two_fc, y_is_integer);
    if (y_parity != approx_y_parity) {
      --d.digits;
    } else if ((d.digits & 1) && y_is_integer) {
      --d.digits;  // a tie: the even digit
    }
  }
  remove_trailing_zeros(d);
  return d;
}

// The shortest digits for a power of two, 2^52 * 2^q, whose neighbour below is half as far as
// the one above: the value and the midpoints to its neighbours (4c - 1, 4c and 4c + 2 in
// quarter units) are each scaled by one product, so at most one division by ten decides the
// length. The mantissa is even, so both ends of the interval read back as the value.
inline Decimal nearest_at_power_of_two(int q) {
  const uint64_t c = uint64_t(1) << 52;
  const int k = floor_log10_three_quarters_pow2(q);
  const int h = q + floor_log2_pow10(-k) + 1;
  const Pow10& g = kPowers[-k - kMinPow10];
  const uint64_t lower = round_to_odd(g, (4 * c - 1) << h);
  const uint64_t vb = round_to_odd(g, (4 * c) << h);
  const uint64_t upper = round_to_odd(g, (4 * c + 2) << h);

  Decimal d{vb / 4, k};
  bool found = false;
  if (d.digits >= 10) {
    // One digit fewer, if exactly one of the two candidates around the value fits.
    const uint64_t sp = d.digits / 10;
    const bool up_inside = lower <= 40 * sp;
    const bool wp_inside = 40 * sp + 40 <= upper;
    if (up_inside != wp_inside) {
      d = {sp + wp_inside, k + 1};
      found = true;
    }
  }
  if (!found) {
    const uint64_t s = d.digits;
    const bool u_inside = lower <= 4 * s;
    const bool w_inside = 4 * s + 4 <= upper;
    if (u_inside != w_inside) {
      d.digits = s + w_inside;
    } else {
      const uint64_t mid = 4 * s + 2;
      d.digits = s + (vb > mid || (vb == mid && (s & 1) != 0));
    }
  }
  remove_trailing_zeros(d);
  return d;
}

// The shortest digits inside the rounding interval of a positive finite double, nearest the
// value, an even last digit on a tie.
[[gnu::always_inline]] inline Decimal shortest_decimal(uint64_t mantissa, int biased_exponent) {
  if (biased_exponent == 0) return nearest_by_one_product(mantissa, -1074);  // subnormal
  // The smallest normal power of two has the subnormals' spacing below it: evenly spaced.
  if (mantissa == 0 && biased_exponent > 1) return nearest_at_power_of_two(biased_exponent - 1075);
  return nearest_by_one_product(mantissa | (uint64_t(1) << 52), biased_exponent - 1075);
}

constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr uint64_t kPow10[20] = {1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u,
                                 100000000u, 1000000000u, 10000000000u, 100000000000u,
                                 1000000000000u, 10000000000000u, 100000000000000u,
                                 1000000000000000u, 10000000000000000u, 100000000000000000u,
                                 1000000000000000000u, 10000000000000000000u};

// The count of decimal digits of n > 0: 1233 / 4096 is just under log10(2).
inline int digit_count(uint64_t n) {
  const int t = ((64 - __builtin_clzll(n)) * 1233) >> 12;
  return t + (n >= kPow10[t]);
}

// Eight digits of n < 10^8 at p. n / 10^6 as a fixed-point number with 48 bits after the
// point has the first two digits before it, and each product of the fraction by 100 brings the
// next two up (the constant is 2^48 / 10^6 rounded up, exact for every such n).
inline void eight_digits(char* p, uint32_t n) {
  constexpr uint64_t kFraction = (uint64_t(1) << 48) - 1;
  uint64_t y = uint64_t(n) * 281474977u;
  std::memcpy(p, kTwoDigits + 2 * (y >> 48), 2);
  y = (y & kFraction) * 100;
  std::memcpy(p + 2, kTwoDigits + 2 * (y >> 48), 2);
  y = (y & kFraction) * 100;
  std::memcpy(p + 4, kTwoDigits + 2 * (y >> 48), 2);
  y = (y & kFraction) * 100;
  std::memcpy(p + 6, kTwoDigits + 2 * (y >> 48), 2);
}

// Writes d as n decimal digits (d < 10^n, zeros in front) ending at p + n.
inline void digits_at(char* p, uint64_t d, int n) {
  if (n == 16 || n == 17) {
    // Most numbers here: two blocks of eight, and one digit more for seventeen.
    const uint64_t high = d / 100000000u;
    eight_digits(p + n - 8, uint32_t(d - high * 100000000u));
    if (n == 16) {
      eight_digits(p, uint32_t(high));
    } else {
      const uint32_t first = uint32_t(high / 100000000u);
      p[0] = char('0' + first);
      eight_digits(p + 1, uint32_t(high - first * uint64_t(100000000u)));
    }
    return;
  }
  char* end = p + n;
  for (; n >= 8; n -= 8) {
    end -= 8;
    eight_digits(end, uint32_t(d % 100000000u));
    d /= 100000000u;
  }
  uint32_t r = uint32_t(d);
  for (; n >= 2; n -= 2) {
    end -= 2;
    std::memcpy(end, kTwoDigits + 2 * (r % 100), 2);
    r /= 100;
  }
  if (n) end[-1] = char('0' + r);
}

// Writes a whole number held exactly in 128 bits; returns the end.
char* write_whole(char* out, uint128 n) {
  if (n < uint128(10000000000000000000u)) {
    const uint64_t d = uint64_t(n);
    const int count = digit_count(d);
    digits_at(out, d, count);
    return out + count;
  }
  const uint64_t high = uint64_t(n / 10000000000000000000u);
  const uint64_t low = uint64_t(n % 10000000000000000000u);
  const int count = digit_count(high);
  digits_at(out, high, count);
  digits_at(out + count, low, 19);
  return out + count + 19;
}

// Writes a positive finite value; `whole` is set when the text is an integer without a point.
[[gnu::always_inline]] inline char* write_positive(char* out, uint64_t mantissa,
                                                   int biased_exponent, bool& whole) {
  const Decimal d = shortest_decimal(mantissa, biased_exponent);
  const int n = digit_count(d.digits);
  const int e = d.exponent;
  const int scientific_exponent = e + n - 1;
  const int exponent_chars = scientific_exponent >= 100 || scientific_exponent <= -100 ? 3 : 2;
  const int scientific_length = n + (n > 1) + 2 + exponent_chars;
  const int fixed_length = e >= 0 ? n + e : (-e < n ? n + 1 : 2 - e);
  whole = false;
  if (fixed_length <= scientific_length) {
    if (e >= 0) {
      whole = true;
      const int q = biased_exponent - 1075;
      // Past 2^53 a whole number is written with all its digits as it is held, not as the
      // shortest digits padded with zeros (below 10^22, so 128 bits hold it).
      if (e > 0 && q > 0) return write_whole(out, uint128(mantissa | (uint64_t(1) << 52)) << q);
      // Fixed form is chosen for at most five zeros after the digits (then 1e+05 is shorter).
      digits_at(out, d.digits, n);
      std::memcpy(out + n, "00000000", 8);
      return out + n + e;
    }
    if (-e < n) {
      // All digits, then the fraction's digits again one place on past the point: copies of
      // a whole 24-character block (more than 17 digits) cost less than copies of n.
      const int before = n + e;
      char digits[48];
      digits_at(digits, d.digits, n);
      std::memcpy(out, digits, 24);
      out[before] = '.';
      std::memcpy(out + before + 1, digits + before, 24);
      return out + n + 1;
    }
    // Here 0. and at most three zeros come before the digits (then 1e-05 is as short).
    std::memcpy(out, "0.000000", 8);
    digits_at(out + 2 - e - n, d.digits, n);
    return out + 2 - e;
  }
  digits_at(out + 1, d.digits, n);
  out[0] = out[1];
  if (n > 1) {
    out[1] = '.';
    out += n + 1;
  } else {
    out += 1;
  }
  *out++ = 'e';
  int x = scientific_exponent;
  *out++ = x < 0 ? '-' : '+';
  if (x < 0) x = -x;
  if (x >= 100) {
    *out++ = char('0' + x / 100);
    x %= 100;
  }
  std::memcpy(out, kTwoDigits + 2 * x, 2);
  return out + 2;
}

// Splits the value into sign, mantissa and exponent; false when it is not finite.
inline bool finite_parts(double value, bool& negative, uint64_t& mantissa, int& exponent) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  negative = bits >> 63;
  mantissa = bits & ((uint64_t(1) << 52) - 1);
  exponent = int((bits >> 52) & 0x7FF);
  return exponent != 0x7FF;
}

}  // namespace

char* write_shortest(char* out, double value) {
  bool negative, whole;
  uint64_t mantissa;
  int exponent;
  if (!finite_parts(value, negative, mantissa, exponent))
    return std::to_chars(out, out + kNumberChars, value).ptr;
  if (negative) *out++ = '-';
  if (mantissa == 0 && exponent == 0) {
    *out = '0';
    return out + 1;
  }
  return write_positive(out, mantissa, exponent, whole);
}

char* write_json_number(char* out, double value) {
  bool negative, whole;
  uint64_t mantissa;
  int exponent;
  if (!finite_parts(value, negative, mantissa, exponent)) {
    std::memcpy(out, "null", 4);
    return out + 4;
  }
  if (negative) *out++ = '-';
  if (mantissa == 0 && exponent == 0) {
    std::memcpy(out, "0.0", 3);
    return out + 3;
  }
  out = write_positive(out, mantissa, exponent, whole);
  // A double stays a double when read back: 1000 is written 1000.0.
  if (whole) {
    std::memcpy(out, ".0", 2);
    out += 2;
  }
  return out;
}

}  // namespace torvisk::results
