// What the plots share: pixel numbers, text in SVG, round ticks, linear
// scales, and one colour and dash pattern per line drawn.
#pragma once

#include <string>
#include <string_view>

namespace torvisk::results::svg {

constexpr double kFontSize = 11;
constexpr double kCharWidth = 0.64 * kFontSize;  // a generous average glyph width

// One colour and one dash pattern per line, so greyscale prints still tell them apart.
constexpr int kStyles = 7;
constexpr const char* kColours[kStyles] = {"#1f4e9c", "#c0392b", "#2e8b3a", "#7d3c98",
                                           "#d35400", "#5d4037", "#00838f"};
constexpr const char* kDashes[kStyles] = {"", "7,3", "2,2", "9,3,2,3", "1,3", "12,4", "4,2,1,2"};

/// A coordinate with two decimals, a negative zero as 0.
std::string px(double v);

/// The text as XML holds it (xml_escaped): & < > " escaped, what XML cannot hold replaced.
std::string escaped(std::string_view text);

/// About how wide the text is drawn at the font size.
double text_width(std::string_view text);

/// The text cut with an ellipsis to fit a width.
std::string fitted(const std::string& text, double width);

/// Round tick values: first + i * step for i < count.
struct Ticks {
  double first = 0, step = 1;
  int count = 2;
  int decimals = 0;
  double last() const { return first + (count - 1) * step; }
  double value(int i) const { return first + i * step; }
};

/// Steps of 1, 2, 2.5 or 5 times a power of ten covering [low, high], from
/// the tick at or below low to the tick at or above high.
Ticks round_ticks(double low, double high, int intervals);

/// A tick's label: its decimals, a negative value with a true minus sign (U+2212).
std::string tick_label(double value, int decimals);

/// Ticks whose labels do not crowd each other along a length of `pixels`.
Ticks readable_ticks(double low, double high, double pixels);

/// A linear map from a value to a pixel position.
struct Scale {
  double v0, v1, p0, p1;
  double operator()(double v) const { return p0 + (v - v0) / (v1 - v0) * (p1 - p0); }
};

/// stroke, stroke-width and (for all but the first style) stroke-dasharray attributes.
std::string stroke(int style, double width);

}  // namespace torvisk::results::svg
