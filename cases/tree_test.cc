// The tree of a case file: every value knows its line, in TOML and in JSON.
#include "cases/tree.h"

#include <gtest/gtest.h>

#include "cases/case.h"

namespace torvisk::cases {
namespace {

TEST(Tree, TomlLinesOfKeysHeadersAndArraysOfTables) {
  const Value root = parse_toml("a = 1\n\n[t]\nb = \"x\"\n[[p]]\nc = true\n[[p]]\nc = 2.5\n", "f.toml");
  EXPECT_EQ(root.find("a")->line, 1);
  const Value& t = *root.find("t");
  EXPECT_EQ(t.line, 3);
  EXPECT_EQ(t.find("b")->line, 4);
  EXPECT_EQ(t.find("b")->text, "x");
  const Value& p = *root.find("p");
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].line, 5);
  EXPECT_EQ(p.items[1].line, 7);
  EXPECT_TRUE(p.items[0].find("c")->boolean);
  EXPECT_EQ(p.items[1].find("c")->line, 8);
  EXPECT_EQ(p.items[1].find("c")->number, 2.5);
}

// The parser reads one character past a number before it knows the number
// ended: a number at the end of its line still belongs to that line.
TEST(Tree, JsonLinesOfKeysAndOfNumbersEndingALine) {
  const Value root = parse_json("{\"a\": 1,\n \"b\": [2,\n 3\n ],\n \"c\": {\"d\": null}\n}", "f.json");
  EXPECT_EQ(root.find("a")->line, 1);
  const Value& b = *root.find("b");
  EXPECT_EQ(b.line, 2);
  ASSERT_EQ(b.items.size(), 2u);
  EXPECT_EQ(b.items[0].line, 2);
  EXPECT_EQ(b.items[1].line, 3);
  EXPECT_EQ(root.find("c")->find("d")->line, 5);
  EXPECT_STREQ(kind_name(*root.find("c")->find("d")), "null");
}

TEST(Tree, JsonLinesCountFromTheStreamLine) {
  const Value root = parse_json("{\"a\": {\"b\": 2}}", "-", 41);
  EXPECT_EQ(root.find("a")->find("b")->line, 41);
}

TEST(Tree, TomlSyntaxErrorNamesItsLine) {
  try {
    parse_toml("a = 1\nb = = 2\n", "f.toml");
    FAIL();
  } catch (const CaseError& error) {
    EXPECT_EQ(error.file(), "f.toml");
    EXPECT_EQ(error.line(), 2);
  }
}

}  // namespace
}  // namespace torvisk::cases
