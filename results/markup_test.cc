#include "results/markup.h"

#include <gtest/gtest.h>

namespace torvisk::results {
namespace {

// What XML gives meaning to is escaped; what no XML document may hold becomes U+FFFD, so
// a title from any file name still makes a page a parser accepts.
TEST(XmlEscaped, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  const struct {
    std::string_view text, expected;
  } rows[] = {
      {"bending & <more> \"quoted\"", "bending &amp; &lt;more&gt; &quot;quoted&quot;"},
      {"a\x01z", "a\xEF\xBF\xBDz"},                   // U+0001: no XML 1.0 document holds it
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},         // the three control characters XML allows
      {"del\x7F", "del\x7F"},                         // U+007F is an XML character
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD"},               // U+FFFE is not
      {"plate\xFF.lam", "plate\xEF\xBF\xBD.lam"},     // a byte of no UTF-8 sequence
      {"\xCF\x83" "1 \xC2\xB1" "45\xC2\xB0", "\xCF\x83" "1 \xC2\xB1" "45\xC2\xB0"},  // σ1 ±45° stay
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    EXPECT_EQ(xml_escaped(row.text), row.expected);
  }
}

}  // namespace
}  // namespace torvisk::results
