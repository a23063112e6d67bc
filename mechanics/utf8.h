// The rules of UTF-8 as every text of the command line follows them: case
// files, JSON lines, layups, names taken from files, columns of the summary.
// Well-formed means what RFC 3629 allows: no overlong forms, no surrogates,
// nothing past U+10FFFF. Here, the lowest room both the case readers and the
// writers reach; pure functions of text, no I/O.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace torvisk::utf8 {

/// One character of a text: its code point and the bytes it takes.
struct Step {
  char32_t code;
  int size;
  bool valid;  // false: a byte that begins no well-formed sequence (code is the byte, size 1)
};

/// The character that begins at text[at] (at < text.size()).
Step at(std::string_view text, std::size_t at);

/// True when the whole text is well-formed UTF-8.
bool valid(std::string_view text);

/// The text with each byte that belongs to no well-formed sequence replaced by U+FFFD.
std::string well_formed(std::string_view text);

/// The code points of a text; a byte of no well-formed sequence stands for itself.
std::u32string code_points(std::string_view text);

/// The columns a text takes on a terminal: one a character (a stray byte too).
int width(std::string_view text);

/// Appends the UTF-8 bytes of a code point.
void append(std::string& out, char32_t code);

}  // namespace torvisk::utf8
