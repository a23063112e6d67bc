#include "mechanics/utf8.h"

namespace torvisk::utf8 {

Step at(std::string_view text, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const std::size_t left = text.size() - at;
  const unsigned char c = p[0];
  const Step stray{c, 1, false};
  if (c < 0x80) return {c, 1, true};
  int more;
  unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the first
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2;
    if (c == 0xE0) low = 0xA0;  // no overlong forms
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return stray;
  }
  if (left <= static_cast<std::size_t>(more) || p[1] < low || p[1] > high) return stray;
  char32_t code = c & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return stray;
    code = (code << 6) | (p[i] & 0x3F);
  }
  return {code, more + 1, true};
}

bool valid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Step s = at(text, i);
    if (!s.valid) return false;
    i += s.size;
  }
  return true;
}

std::string well_formed(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Step s = at(text, i);
    if (s.valid) {
      out.append(text.substr(i, s.size));
    } else {
      out += "\xEF\xBF\xBD";
    }
    i += s.size;
  }
  return out;
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const Step s = at(text, i);
    out.push_back(s.code);
    i += s.size;
  }
  return out;
}

int width(std::string_view text) {
  int columns = 0;
  for (std::size_t i = 0; i < text.size(); ++columns) {
    // Plain ASCII needs no decoding: most of a summary's text.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    i += at(text, i).size;
  }
  return columns;
}

void append(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace torvisk::utf8
