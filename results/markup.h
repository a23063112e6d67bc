// Text as XML holds it, for the plots' titles and names: what XML 1.0 cannot
// hold at all is replaced, what it gives meaning to is escaped.
#pragma once

#include <string>
#include <string_view>

namespace torvisk::results {

/// The text as XML character data or an attribute value: & < > " escaped; a control
/// character other than tab, line feed and carriage return, U+FFFE, U+FFFF and each byte of
/// no well-formed UTF-8 sequence replaced by U+FFFD, as no XML document may hold them.
std::string xml_escaped(std::string_view text);

}  // namespace torvisk::results
