// The layup shorthand: strings and the ply lists they stand for, and the
// column and reason of every kind of mistake.
#include "cases/layup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvisk::cases {
namespace {

constexpr double C = 1e99;  // marks the core in the expected lists

std::vector<double> plies_of(const std::string& layup) {
  std::vector<double> out;
  for (const LayupPly& p : parse_layup(layup)) out.push_back(p.core ? C : p.angle);
  return out;
}

struct Row {
  const char* layup;
  std::vector<double> plies;
};

// Each row worked by hand from the grammar.
const Row kLayups[] = {
    {"[0]", {0}},
    {"[0/90]", {0, 90}},
    {"[0/±45/90]s", {0, 45, -45, 90, 90, -45, 45, 0}},
    {"[0/+-45/90]s", {0, 45, -45, 90, 90, -45, 45, 0}},
    {"[∓30]", {-30, 30}},
    {"[-+30]", {-30, 30}},
    {"[+15/-15]", {15, -15}},
    {"[(±30)2/0_2]", {30, -30, 30, -30, 0, 0}},
    {"[(±30)_2]", {30, -30, 30, -30}},
    {"[0/90]2s", {0, 90, 0, 90, 90, 0, 90, 0}},
    {"[0/90]3", {0, 90, 0, 90, 0, 90}},
    {"[0/90/C]s", {0, 90, C, 90, 0}},
    {"[0/C/90]", {0, C, 90}},
    {"[C]", {C}},
    {"[22.5/-67.5]", {22.5, -67.5}},
    {"[.5]", {0.5}},
    {"[((0/90)2/45)2]", {0, 90, 0, 90, 45, 0, 90, 0, 90, 45}},
    {" [ 0 / 90 ] s ", {0, 90, 90, 0}},
    {"[0/90]S", {0, 90, 90, 0}},
};

TEST(Layup, PliesFromTheTop) {
  for (const Row& row : kLayups) {
    SCOPED_TRACE(row.layup);
    EXPECT_EQ(plies_of(row.layup), row.plies);
  }
}

struct Mistake {
  const char* layup;
  int column;
  const char* reason;
};

// Columns count characters: "±" is one column, though two bytes.
const Mistake kMistakes[] = {
    {"[0/±45/9O]s", 9, "expected a number"},
    {"0/90", 1, "expected '['"},
    {"[]", 2, "expected a number"},
    {"[0/]", 4, "expected a number"},
    {"[0/90", 6, "expected '/' or ']'"},
    {"[0,90]", 3, "expected '/' or ']'"},
    {"[(0/90]", 7, "expected '/' or ')'"},
    {"[0_]", 4, "expected a count after '_'"},
    {"[0_0]", 4, "a count must be at least 1"},
    {"[0/90]0", 7, "a count must be at least 1"},
    {"[0/90]s2", 8, "unexpected text after the layup"},
    {"[±±45]", 3, "expected a number"},
    {"[0/C/C]", 6, "at most one core 'C'"},
    {"[C_2]", 2, "at most one core 'C'"},
    {"[0/C/90]s", 4, "with 's', the core 'C' must be the last item"},
    {"[∓x]", 3, "expected a number"},
    {"[.]", 2, "expected a number"},
    // Counts multiply; past the plies any laminate has, the count that goes over is named.
    {"[0_1000]11", 9, "a layup may stand for at most 10000 plies"},
    {"[(0_1000)11]", 10, "a layup may stand for at most 10000 plies"},
    {"[((0_1000)1000)1000]", 11, "a layup may stand for at most 10000 plies"},
    {"[(0_1000)10]s", 13, "a layup may stand for at most 10000 plies"},
};

TEST(Layup, MistakesNameTheColumn) {
  for (const Mistake& row : kMistakes) {
    SCOPED_TRACE(row.layup);
    try {
      parse_layup(row.layup);
      ADD_FAILURE() << "accepted";
    } catch (const LayupError& error) {
      EXPECT_EQ(error.column(), row.column);
      EXPECT_EQ(error.reason(), row.reason);
    }
  }
}

TEST(Layup, TenThousandPliesAreTheMost) {
  const std::vector<LayupPly> plies = parse_layup("[(0_1000)10]");
  EXPECT_EQ(plies.size(), 10000u);
}

// An angle of more digits than double precision holds is refused at its
// column, as any other wrong number is (it escaped as an uncaught exception).
TEST(Layup, AngleBeyondDoublePrecisionIsRefused) {
  try {
    parse_layup("[0/1" + std::string(400, '0') + "]");
    FAIL();
  } catch (const LayupError& error) {
    EXPECT_EQ(error.column(), 4);
    EXPECT_EQ(error.reason(), "a number out of range");
  }
  EXPECT_EQ(parse_layup("[1" + std::string(300, '0') + "]")[0].angle, 1e300);
}

// Groups within groups: 32 deep is the most, and a layup 50000 deep is
// refused at the group that goes over, not a stack overflow.
TEST(Layup, GroupsNestAtMost32Deep) {
  auto nested = [](int depth) {
    return "[" + std::string(std::size_t(depth), '(') + "0" + std::string(std::size_t(depth), ')') + "]";
  };
  EXPECT_EQ(parse_layup(nested(32)).size(), 1u);
  for (int depth : {33, 50000}) {
    try {
      parse_layup(nested(depth));
      ADD_FAILURE() << depth << " accepted";
    } catch (const LayupError& error) {
      EXPECT_EQ(error.column(), 34);
      EXPECT_EQ(error.reason(), "groups may nest at most 32 deep");
    }
  }
}

TEST(Layup, MessageQuotesTheLayup) {
  try {
    parse_layup("[0/±45/9O]s");
    FAIL();
  } catch (const LayupError& error) {
    EXPECT_STREQ(error.what(), "layup \"[0/±45/9O]s\": column 9: expected a number");
  }
}

}  // namespace
}  // namespace torvisk::cases
