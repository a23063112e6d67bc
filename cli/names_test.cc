// Near misses of a name: the suggestion is the nearest within three edits.
#include "cli/names.h"

#include <gtest/gtest.h>

namespace torvisk::cli {
namespace {

TEST(Names, NearestWithinThreeEdits) {
  const std::vector<std::string> names = criterion_keys();
  const struct {
    const char* word;
    const char* expected;
  } rows[] = {
      {"tsai-wu", "tsai_wu"},      // one replacement
      {"tsaiwu", "tsai_wu"},       // one insertion
      {"max_stresss", "max_stress"},  // one deletion
      {"hashn", "hashin"},
      {"tsai_h", "tsai_wu"},       // two edits; tsai_hill is three
      {"tsai", "tsai_wu"},         // three insertions; tsai_hill is five away
      {"max_str", "max_stress"},   // three from max_strain too: the first in the table
      {"puckish_wu", ""},
      {"von_mises", ""},
  };
  for (const auto& row : rows) EXPECT_EQ(closest(row.word, names), row.expected) << row.word;
}

TEST(Names, CriterionKeysFollowTheTable) {
  const std::vector<std::string> keys = criterion_keys();
  ASSERT_EQ(keys.size(), static_cast<std::size_t>(mech::kCriteria));
  for (int k = 0; k < mech::kCriteria; ++k) {
    EXPECT_EQ(criterion_of(keys[k]), static_cast<mech::Criterion>(k));
    EXPECT_EQ(keys[k], mech::name(static_cast<mech::Criterion>(k)));
  }
  EXPECT_THROW(criterion_of("tsai-wu"), std::invalid_argument);
  EXPECT_FALSE(mech::criterion_named("Tsai-Wu"));  // the key, not the title
}

TEST(Names, FacesOfAList) {
  EXPECT_EQ(faces_in("top,bottom"), (std::array<bool, 3>{true, false, true}));
  EXPECT_EQ(faces_in("middle"), (std::array<bool, 3>{false, true, false}));
}

}  // namespace
}  // namespace torvisk::cli
