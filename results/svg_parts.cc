#include "results/svg_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "results/format.h"
#include "results/markup.h"

namespace torvisk::results::svg {

std::string px(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
  return buffer;
}

std::string escaped(std::string_view text) { return xml_escaped(text); }

double text_width(std::string_view text) { return display_width(text) * kCharWidth; }

// A text cut with an ellipsis to fit a width.
std::string fitted(const std::string& text, double width) {
  if (text_width(text) <= width) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 &&
        text_width(out) + 2 * kCharWidth > width)
      break;
    out += text[i];
  }
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
  if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0xC0) out.pop_back();
  return out + "…";
}

// Round tick values covering [low, high]: steps of 1, 2, 2.5 or 5 times a power of ten,
// the axis running from the tick at or below low to the tick at or above high.
Ticks round_ticks(double low, double high, int intervals) {
  if (!(high > low)) {
    const double half = low == 0 ? 1 : std::abs(low) * 0.5;
    low -= half;
    high += half;
  }
  const double rough = (high - low) / intervals;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double mantissa = 10;
  for (double m : {1.0, 2.0, 2.5, 5.0})
    if (m * power >= rough * (1 - 1e-9)) {
      mantissa = m;
      break;
    }
  Ticks t;
  t.step = mantissa * power;
  const double first = std::floor(low / t.step + 1e-9);
  const double last = std::ceil(high / t.step - 1e-9);
  t.first = first * t.step;
  t.count = static_cast<int>(last - first) + 1;
  const int exponent = static_cast<int>(std::lround(std::log10(mantissa == 10 ? 10 * power : power)));
  t.decimals = std::max(0, -exponent) + (mantissa == 2.5 ? 1 : 0);
  return t;
}

std::string tick_label(double value, int decimals) {
  if (std::abs(value) < 1e-12) value = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string s = buffer;
  if (s[0] != '-') return s;
  if (s.find_first_not_of("-0.") == std::string::npos) return s.substr(1);  // no "-0.0"
  return "\u2212" + s.substr(1);  // the minus sign, as wide as the plus, not a hyphen
}

// Ticks whose labels do not crowd each other along a length of `pixels`.
Ticks readable_ticks(double low, double high, double pixels) {
  for (int intervals = 5; intervals >= 1; --intervals) {
    Ticks t = round_ticks(low, high, intervals);
    double widest = 0;
    for (int i = 0; i < t.count; ++i)
      widest = std::max(widest, text_width(tick_label(t.value(i), t.decimals)));
    if (t.count < 2 || pixels / (t.count - 1) >= widest + 8) return t;
  }
  return round_ticks(low, high, 1);
}

std::string stroke(int style, double width) {
  std::string s = std::string("stroke=\"") + kColours[style % kStyles] + "\" stroke-width=\"" +
                  px(width) + "\"";
  if (*kDashes[style % kStyles])
    s += std::string(" stroke-dasharray=\"") + kDashes[style % kStyles] + "\"";
  return s;
}

}  // namespace torvisk::results::svg
