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

// Beyond ASCII, TOML allows characters only in strings and comments: one
// outside them is refused at its line before the parser meets it (the
// parser's whitespace test has undefined behaviour on many of them), and so
// is one the parser would test after a line-ending backslash.
TEST(Tree, TomlCharactersBeyondAsciiOnlyInStringsAndComments) {
  const std::pair<const char*, int> refused[] = {
      {"a = 1 \xC2\xB1\n", 1},                      // "a = 1 ±"
      {"a = 1\n\xC2\xB1" "b = 2\n", 2},              // in a key
      {"[t]\na = [1, \xE3\x80\x81 2]\n", 2},         // U+3001 in an array
      {"a = \"\"\"x \\\n  \xC2\xB1\"\"\"\n", 2},     // after a line-ending backslash
      {"a = \"\"\"x \\\xC2\xB1\"\"\"\n", 1},         // escaped
      {"a = \"x\" \xEF\xBB\xBF\n", 1},               // a byte order mark after a value
      {"a = 'x'\xC2\xB1\n", 1},
      {"a = \"\"\"x\"\"\"\"\"\xC2\xB1\n", 1},        // after the two quotes a string may end with
  };
  for (auto [text, line] : refused) {
    SCOPED_TRACE(text);
    try {
      parse_toml(text, "f.toml");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(error.line(), line);
      EXPECT_NE(error.message().find("a character U+"), std::string::npos) << error.message();
    }
  }
  const Value root = parse_toml(
      "\xEF\xBB\xBF# \xC2\xB1 a comment\n"
      "a = \"[0/\xC2\xB1" "45]s\" # \xC2\xB1\n"
      "b = '\xC2\xB1'\n"
      "c = \"\"\"\xC2\xB1\n\xC2\xB1\"\"\"\n"
      "d = '''\xC2\xB1\\\n\xC2\xB1'''\n"
      "e = \"\\\"\xC2\xB1\"\n"
      "f = \"\"\"x \\\n  \xE4\xB8\xAD\"\"\"\n"
      "\"\xC2\xB1\" = 1\n",
      "f.toml");
  EXPECT_EQ(root.find("a")->text, "[0/\xC2\xB1" "45]s");
  EXPECT_EQ(root.find("b")->text, "\xC2\xB1");
  EXPECT_EQ(root.find("c")->text, "\xC2\xB1\n\xC2\xB1");
  EXPECT_EQ(root.find("d")->text, "\xC2\xB1\\\n\xC2\xB1");
  EXPECT_EQ(root.find("e")->text, "\"\xC2\xB1");
  EXPECT_EQ(root.find("f")->text, "x \xE4\xB8\xAD");  // U+4E2D: one the parser can test
  EXPECT_EQ(root.find("\xC2\xB1")->number, 1);
}

// The JSON tree is freed by recursion: 256 arrays and objects deep is the
// most, as in TOML, and 200000 deep is refused, not a stack overflow.
TEST(Tree, JsonNestsAtMost256Deep) {
  auto nested = [](int depth) {  // the case object holding depth - 1 arrays
    const std::size_t arrays = std::size_t(depth - 1);
    return "{\"a\": " + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  EXPECT_EQ(parse_json(nested(256), "f.json").find("a")->kind, Value::Kind::array);
  for (int depth : {257, 200000}) {
    try {
      parse_json(nested(depth), "f.json");
      ADD_FAILURE() << depth << " accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(error.message(), "arrays and objects nested deeper than 256");
    }
  }
}

}  // namespace
}  // namespace torvisk::cases
