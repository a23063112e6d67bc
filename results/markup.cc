#include "results/markup.h"

#include "mechanics/utf8.h"

namespace torvisk::results {

std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const utf8::Step c = utf8::at(text, i);
    const bool allowed = c.valid && (c.code >= 0x20 || c.code == '\t' || c.code == '\n' || c.code == '\r') &&
                         c.code != 0xFFFE && c.code != 0xFFFF;
    if (!allowed) {
      out += "\xEF\xBF\xBD";
    } else {
      switch (c.code) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.append(text.substr(i, c.size));
      }
    }
    i += c.size;
  }
  return out;
}

}  // namespace torvisk::results
