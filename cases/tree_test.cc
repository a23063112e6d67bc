// The tree of a case file: every value knows its line, in TOML and in JSON.
#include "cases/tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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

// Syntax errors keep the column the parser knows, in characters ("±" is one): file:line:col.
TEST(Tree, SyntaxErrorsNameLineAndColumn) {
  const struct {
    bool toml;
    std::string_view text;
    int line, column;
  } rows[] = {
      {true, "a = 1\nb = = 2\n", 2, 5},
      {true, "a = \"±±\" x\n", 1, 10},
      {true, "a = \"x\xFFy\"\n", 1, 6},  // a stray byte, refused; the parser names the character before it
      {false, "{\"a\": 1,\n \"b\": tru}", 2, 10},  // where the parser saw "}" for "e"
      {false, "{\"a\": \"±±\" x}", 1, 12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text));
    try {
      row.toml ? parse_toml(row.text, "f") : parse_json(row.text, "f");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(error.file(), "f");
      EXPECT_EQ(error.line(), row.line);
      EXPECT_EQ(error.column(), row.column);
      const std::string where = "f:" + std::to_string(row.line) + ":" + std::to_string(row.column) + ": ";
      EXPECT_EQ(std::string(error.what()).rfind(where, 0), 0u) << error.what();
    }
  }
}

// A string's column is its opening quote's; it is verbatim when spelled without escapes.
TEST(Tree, StringsKnowTheirColumnAndSpelling) {
  const Value toml = parse_toml("x = 1\nlayup =  \"[0/±45]\"\nt = \"a\\u00B1\"\n", "f");
  EXPECT_EQ(toml.find("layup")->column, 10);
  EXPECT_TRUE(toml.find("layup")->verbatim);
  EXPECT_FALSE(toml.find("t")->verbatim);
  const Value json = parse_json("{\"t\": \"±\\\"\", \"layup\": \"[0/±45]\"}", "f");
  EXPECT_EQ(json.find("layup")->column, 23);
  EXPECT_TRUE(json.find("layup")->verbatim);
  EXPECT_FALSE(json.find("t")->verbatim);
}

void expect_same_tree(const Value& a, const Value& b, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.column, b.column);
  EXPECT_EQ(a.verbatim, b.verbatim);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.boolean, b.boolean);
  // Bit for bit, the sign of zero too.
  EXPECT_EQ(std::signbit(a.number), std::signbit(b.number));
  EXPECT_EQ(a.number, b.number);
  ASSERT_EQ(a.members.size(), b.members.size());
  for (std::size_t k = 0; k < a.members.size(); ++k) {
    EXPECT_EQ(a.members[k].key, b.members[k].key);
    expect_same_tree(a.members[k].value, b.members[k].value, where + "." + a.members[k].key);
  }
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t k = 0; k < a.items.size(); ++k)
    expect_same_tree(a.items[k], b.items[k], where + "[" + std::to_string(k) + "]");
}

// Plain JSON is read in one quick pass; one escape anywhere sends the whole
// text through the full parser. Both must give the same tree: lines, columns,
// kinds and every number as the full parser rounds it ("-0" is the integer 0).
TEST(Tree, JsonQuickPassAgreesWithTheFullParser) {
  const std::string plain =
      "{\"units\": \"SI\", \"t\": \"a\",\n"
      " \"n\": [0, -0, -0.0, 0.1, 2.5e-3, 1E2, 12345678901234567890123, 9007199254740993,\n"
      "       -9223372036854775809, 18446744073709551615, 1e-300],\n"
      "  \"±\": {\"layup\": \"[0/±45/90]s\", \"e\": \"\xF0\x9F\x98\x80 x\", \"b\": [true, false, null],\n"
      "\t\"empty\": {}, \"none\": []},\r\n"
      " \"last\": 7\n"
      "}\n";
  std::string escaped = plain;
  escaped.replace(escaped.find("\"a\""), 3, "\"\\u0061\"");
  const Value quick = parse_json(plain, "f", 3);
  const Value full = parse_json(escaped, "f", 3);
  EXPECT_FALSE(full.find("t")->verbatim);  // the escaped one went the full parser's way
  Value quick_but_t = quick;
  quick_but_t.members[1].value.verbatim = false;
  quick_but_t.members[1].value.column = full.find("t")->column;
  expect_same_tree(quick_but_t, full, "root");
  EXPECT_EQ(quick.find("±")->find("layup")->column, 18);
  EXPECT_EQ(quick.find("last")->line, 8);
  EXPECT_FALSE(std::signbit(quick.find("n")->items[1].number));
  EXPECT_TRUE(std::signbit(quick.find("n")->items[2].number));
}

// toml++'s whitespace test has undefined behaviour on many characters beyond
// ASCII ("±" among them), and the parser asks it wherever a character may
// stand, in a string or not: they reach it as stand-ins of the private use
// plane and come back in strings, keys and messages. Outside strings and
// comments they are refused at their line, in the parser's words.
TEST(Tree, TomlCharactersTheParserCannotClassify) {
  const std::pair<const char*, int> refused[] = {
      {"a = 1 \xC2\xB1\n", 1},                          // "a = 1 ±"
      {"a = 1\n\xC2\xB1" "b = 2\n", 2},                  // in a key
      {"[t]\na = [1, \xE3\x80\x81 2]\n", 2},             // U+3001 in an array
      {"a = \"\"\"x \\\xC2\xB1\"\"\"\n", 1},             // escaped
      {"a = 'x'\xC2\xB1\n", 1},
      {"a = 1\nM = [5:\"[0/\xC2\xB1" "45]\", 0]\n", 2},  // a time read on into a quote
      {"a = 1\nb = 5:{\"\xC2\xB1\"}\n", 2},
      {"a = 1\nb = \"\xF3\xB0\x82\xB1\"\n", 2},          // U+F00B1, a stand-in of its own
  };
  for (auto [text, line] : refused) {
    SCOPED_TRACE(text);
    try {
      parse_toml(text, "f.toml");
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& error) {
      EXPECT_EQ(error.line(), line);
      EXPECT_EQ(error.message().find("\xF3\xB0"), std::string::npos) << error.message();  // no stand-in shown
    }
  }
  const Value root = parse_toml(
      "\xEF\xBB\xBF# \xC2\xB1 a comment\n"
      "a = \"[0/\xC2\xB1" "45]s\" # \xC2\xB1\n"
      "b = '\xC2\xB1'\n"
      "c = \"\"\"\xC2\xB1\n\xC2\xB1\"\"\"\n"
      "d = '''\xC2\xB1\\\n\xC2\xB1'''\n"
      "e = \"\\\"\xC2\xB1\"\n"
      "f = \"\"\"x \\\n  \xC2\xB1\"\"\"\n"
      "\"\xC2\xB1\" = [\"\xE3\x80\x81\", \"\xEF\xB0\x80\xE4\xB8\xAD\"]\n",
      "f.toml");
  EXPECT_EQ(root.find("a")->text, "[0/\xC2\xB1" "45]s");
  EXPECT_EQ(root.find("b")->text, "\xC2\xB1");
  EXPECT_EQ(root.find("c")->text, "\xC2\xB1\n\xC2\xB1");
  EXPECT_EQ(root.find("d")->text, "\xC2\xB1\\\n\xC2\xB1");
  EXPECT_EQ(root.find("e")->text, "\"\xC2\xB1");
  EXPECT_EQ(root.find("f")->text, "x \xC2\xB1");  // after a line-ending backslash
  const Value* key = root.find("\xC2\xB1");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->items.size(), 2u);
  EXPECT_EQ(key->items[0].text, "\xE3\x80\x81");          // U+3001
  EXPECT_EQ(key->items[1].text, "\xEF\xB0\x80\xE4\xB8\xAD");  // U+FC00, then U+4E2D that the test classifies
}

// At most a million values in a JSON case: the case object, an array and
// 999998 numbers are taken, one more is refused.
TEST(Tree, JsonHoldsAtMostAMillionValues) {
  auto numbers = [](std::size_t count) {
    std::string text = "{\"a\": [";
    for (std::size_t k = 0; k < count; ++k) text += k ? ",0" : "0";
    return text + "]}";
  };
  EXPECT_EQ(parse_json(numbers(999998), "f.json").find("a")->items.size(), 999998u);  // and the array
  try {
    parse_json(numbers(999999), "f.json");
    FAIL();
  } catch (const CaseError& error) {
    EXPECT_EQ(error.message(), "more than 1000000 values");
  }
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
