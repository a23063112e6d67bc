#include "mechanics/utf8.h"

#include <gtest/gtest.h>

namespace torvisk::utf8 {
namespace {

// The boundaries of RFC 3629, one row each: what is well-formed and what is not.
TEST(Utf8, WellFormedSequences) {
  const struct {
    std::string_view text;
    bool valid;
  } rows[] = {
      {"plain", true},
      {"\xC2\xB1" "45", true},             // ±, the smallest two-byte lead
      {"\xC1\xB1", false},                 // an overlong ±
      {"\xE0\xA0\x80", true},              // U+0800, the first three-byte character
      {"\xE0\x9F\xBF", false},             // overlong U+07FF
      {"\xED\x9F\xBF", true},              // U+D7FF, just below the surrogates
      {"\xED\xA0\x80", false},             // U+D800, a surrogate
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF, the last code point
      {"\xF4\x90\x80\x80", false},         // past U+10FFFF
      {"\xE2\x88", false},                 // cut short
      {"\x80", false},                     // a stray continuation byte
      {"\xFF", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    EXPECT_EQ(valid(row.text), row.valid);
  }
}

// Each byte of no well-formed sequence becomes one U+FFFD; good characters around it stay.
TEST(Utf8, WellFormedReplacesEachStrayByte) {
  EXPECT_EQ(well_formed("a\xFF\xC3\xA9\xE2\x88z"), "a\xEF\xBF\xBD\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBDz");
  EXPECT_EQ(well_formed("\xC2\xB1" "45"), "\xC2\xB1" "45");
}

// Columns count characters: ± and σ are one column each, a stray byte one too.
TEST(Utf8, WidthCountsCharacters) {
  EXPECT_EQ(width("[0/\xC2\xB1" "45]s"), 8);
  EXPECT_EQ(width("\xCF\x83" "1"), 2);
  EXPECT_EQ(width("a\xFF" "b"), 3);
  EXPECT_EQ(code_points("\xE2\x88\x93" "30"), U"\u221330");
  EXPECT_EQ(code_points("\xFF"), std::u32string(1, U'\xFF'));
}

TEST(Utf8, AppendWritesEachLength) {
  std::string out;
  for (char32_t c : {U'a', U'\u00B1', U'\u2212', U'\U0001F600'}) append(out, c);
  EXPECT_EQ(out, "a\xC2\xB1\xE2\x88\x92\xF0\x9F\x98\x80");
  EXPECT_TRUE(valid(out));
}

}  // namespace
}  // namespace torvisk::utf8
