#include "cases/tree.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

#include "cases/case.h"
#include "cases/case_reader.h"
#include "mechanics/utf8.h"

namespace torvisk::cases {

const Value* Value::find(std::string_view key) const {
  for (const auto& [name, value] : members)
    if (name == key) return &value;
  return nullptr;
}

const char* kind_name(const Value& value) {
  switch (value.kind) {
    case Value::Kind::table: return "a table";
    case Value::Kind::array: return "an array";
    case Value::Kind::string: return "a string";
    case Value::Kind::number: return "a number";
    case Value::Kind::boolean: return "true or false";
    case Value::Kind::other: break;
  }
  return value.text == "null" ? "null" : "a date or time";
}

// ---- TOML ----------------------------------------------------------------

namespace {

// The text of a file by its lines, to find a position the parser gives as line and column.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') starts_.push_back(i + 1);
  }
  /// The rest of the line from a column (in characters, from 1); empty when there is none.
  std::string_view from(int line, int column) const {
    if (line < 1 || static_cast<std::size_t>(line) > starts_.size() || column < 1) return {};
    const std::size_t start = starts_[line - 1];
    const std::size_t end = std::min(text_.find('\n', start), text_.size());
    std::string_view rest = text_.substr(start, end - start);
    for (int c = 1; c < column && !rest.empty(); ++c) rest.remove_prefix(utf8::at(rest, 0).size);
    return rest;
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};

// True when `spelled` begins with the string between its quotes exactly as it reads.
bool verbatim(std::string_view spelled, const std::string& text) {
  if (spelled.size() < text.size() + 2 || (spelled[0] != '"' && spelled[0] != '\'')) return false;
  return spelled.substr(1, text.size()) == text && spelled[text.size() + 1] == spelled[0];
}

// What the parser read: the text it parsed (with stand-ins, see below) by its lines.
struct Parsed {
  const Lines& lines;
  bool stand_ins;
};

Value from_toml(const toml::node& node, int fallback_line, const Parsed& parsed);
std::string restored(std::string_view text);

int line_of(const toml::source_region& region, int fallback) {
  return region.begin.line > 0 ? static_cast<int>(region.begin.line) : fallback;
}

Value from_toml(const toml::node& node, int fallback_line, const Parsed& parsed) {
  const bool stand_ins = parsed.stand_ins;
  Value v;
  v.line = line_of(node.source(), fallback_line);
  if (const toml::table* table = node.as_table()) {
    v.kind = Value::Kind::table;
    for (auto&& [key, child] : *table) {
      const int key_line = line_of(key.source(), v.line);
      Value member = from_toml(child, key_line, parsed);
      // A key's own line names it best; a header table keeps its header line.
      if (!child.is_table()) member.line = key_line;
      v.members.push_back(Member{stand_ins ? restored(key.str()) : std::string(key.str()), std::move(member)});
    }
  } else if (const toml::array* array = node.as_array()) {
    v.kind = Value::Kind::array;
    for (const toml::node& item : *array) v.items.push_back(from_toml(item, v.line, parsed));
  } else if (const auto* s = node.as_string()) {
    v.kind = Value::Kind::string;
    // Its spelling is compared in the text the parser read; a stand-in is one character
    // as what it stands for is, so the columns are the file's.
    const toml::source_position at = node.source().begin;
    v.column = static_cast<int>(at.column);
    v.verbatim = verbatim(parsed.lines.from(static_cast<int>(at.line), v.column), s->get());
    v.text = stand_ins ? restored(s->get()) : s->get();
  } else if (const auto* i = node.as_integer()) {
    v.kind = Value::Kind::number;
    v.number = static_cast<double>(i->get());
  } else if (const auto* f = node.as_floating_point()) {
    v.kind = Value::Kind::number;
    v.number = f->get();
  } else if (const auto* b = node.as_boolean()) {
    v.kind = Value::Kind::boolean;
    v.boolean = b->get();
  } else {
    v.kind = Value::Kind::other;
    v.text = "date";
  }
  return v;
}

// The code points toml++ 3.3's whitespace test cannot classify: it reaches
// its "unreachable" point on them (undefined behaviour), and the parser asks
// that test of characters wherever one may stand, not in strings alone.
// Mirrors that test.
bool whitespace_test_fails_on(char32_t c) {
  if (c <= 0xA0 || c >= 0xFEFF || c == 0x3000) return false;
  const unsigned long long child = (static_cast<unsigned long long>(c) - 0xA0) / 0x3FA;
  if ((1ull << child) & 0x7FFFFFFFFFFFF75Eull) return false;
  return child != 0x05 && child != 0x07;
}

// Such a code point c is handed to the parser as U+F0000 + c, of the private
// use plane the test classifies at once, and taken back in every string, key
// and message the parser returns: what the parser sees is the same text, its
// lines the same, whatever it takes for a string.
constexpr char32_t kStandIn = 0xF0000;

bool is_stand_in(char32_t c) { return c >= kStandIn && c < kStandIn + 0xFEFF && whitespace_test_fails_on(c - kStandIn); }

// The text with stand-ins, or nothing when it needs none. A file holding a
// stand-in of its own would be ambiguous: it is refused at its line.
std::optional<std::string> with_stand_ins(std::string_view text, const std::string& file) {
  std::optional<std::string> out;
  int line = 1;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t here = at;
    const utf8::Step step = utf8::at(text, at);
    at += step.size;
    // A byte of no UTF-8 sequence is left to the parser, which refuses it.
    const char32_t c = step.valid ? step.code : 0;
    if (c == '\n') ++line;
    if (is_stand_in(c)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%X", static_cast<unsigned>(c));
      throw CaseError(file, line, std::string("a private use character ") + code + " is not taken");
    }
    if (whitespace_test_fails_on(c)) {
      if (!out) out.emplace(text.substr(0, here));
      utf8::append(*out, kStandIn + c);
    } else if (out) {
      out->append(text.substr(here, at - here));
    }
  }
  return out;
}

// A string the parser gave back, with the characters the stand-ins stood for.
std::string restored(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t here = at;
    const utf8::Step step = utf8::at(text, at);
    at += step.size;
    const char32_t c = step.valid ? step.code : 0;
    if (is_stand_in(c))
      utf8::append(out, c - kStandIn);
    else
      out.append(text.substr(here, at - here));
  }
  return out;
}

}  // namespace

Value parse_toml(std::string_view text, const std::string& file) {
  const std::optional<std::string> seen = with_stand_ins(text, file);
  try {
    const std::string_view parsed_text = seen ? std::string_view(*seen) : text;
    const toml::table table = toml::parse(parsed_text, file);
    const Lines lines(parsed_text);
    Value root = from_toml(table, 1, Parsed{lines, bool(seen)});
    root.line = 0;  // the file as a whole
    return root;
  } catch (const toml::parse_error& error) {
    // In this program's voice: the parser's sentence begins in capitals.
    std::string message = seen ? restored(error.description()) : std::string(error.description());
    if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = char(message[0] - 'A' + 'a');
    throw CaseError(file, line_of(error.source(), 0), message, static_cast<int>(error.source().begin.column));
  }
}

// ---- JSON ----------------------------------------------------------------

namespace {

// The column of a character, in characters from 1 (a byte that continues a UTF-8
// sequence is no character). Asked for in the order of the text, so it is counted on from
// the last answer: a case on one long line costs no more than one pass over it.
class Columns {
 public:
  explicit Columns(const char* begin) : begin_(begin), from_(begin) {}
  int at(const char* at) {
    if (at < from_) from_ = begin_, column_ = 1;
    for (const char* p = from_; p < at; ++p) {
      if (*p == '\n') {
        column_ = 1;
      } else if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) {
        ++column_;
      }
    }
    from_ = at;
    return column_;
  }

 private:
  const char* begin_;
  const char* from_;  // where column_ was counted up to
  int column_ = 1;
};

// A character iterator that tells where the JSON parser has read up to, so
// the tree builder can give every key its line.
class TracedChars {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TracedChars(const char* at, const char** reached) : at_(at), reached_(reached) {}
  reference operator*() const { return *at_; }
  TracedChars& operator++() {
    *reached_ = ++at_;
    return *this;
  }
  TracedChars operator++(int) {
    TracedChars before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TracedChars& other) const { return at_ == other.at_; }
  bool operator!=(const TracedChars& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** reached_;
};

class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  TreeBuilder(std::string_view text, const std::string& file, int first_line)
      : begin_(text.data()), end_(text.data() + text.size()), reached_(begin_),
        counted_(begin_), line_(first_line), columns_(begin_), file_(file) {}

  const char** reached() { return &reached_; }
  Value take_root() { return std::move(root_); }

  bool null() override { return other("null"); }
  bool boolean(bool b) override {
    Value& v = scalar(Value::Kind::boolean);
    v.boolean = b;
    return true;
  }
  bool number_integer(number_integer_t n) override { return number(static_cast<double>(n)); }
  bool number_unsigned(number_unsigned_t n) override { return number(static_cast<double>(n)); }
  bool number_float(number_float_t x, const string_t&) override { return number(x); }
  bool string(string_t& s) override {
    // The parser has read the closing quote: the opening one is the first quote before it
    // that no backslash escapes, and the string is verbatim when the bytes between are it.
    const char* close = reached_ - 1;
    const char* open = close;
    while (open > begin_) {
      --open;
      if (*open != '"') continue;
      const char* b = open;
      while (b > begin_ && b[-1] == '\\') --b;
      if ((open - b) % 2 == 0) break;
    }
    const bool verbatim = std::string_view(open + 1, close - open - 1) == s;
    const int column = column_at(open);
    Value& v = scalar(Value::Kind::string);
    v.verbatim = verbatim;
    v.column = column;
    v.text = std::move(s);
    return true;
  }
  bool binary(binary_t&) override { return other("binary"); }
  bool start_object(std::size_t) override { return open(Value::Kind::table); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Value::Kind::array); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    Value& table = *stack_.back();
    if (table.find(name)) throw CaseError(file_, line_at(reached_), "duplicate key '" + name + "'");
    key_ = std::move(name);
    key_line_ = line_at(reached_);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    // nlohmann's own text opens with its id and, for a syntax error, the
    // position: keep what follows ("[json.exception.out_of_range.406] number
    // overflow ..." has no position).
    std::string what = error.what();
    const auto column = what.find("column");
    const auto at = column != std::string::npos ? what.find(": ", column) : std::string::npos;
    if (at != std::string::npos) {
      what = what.substr(at + 2);
    } else if (what.rfind("[json.exception.", 0) == 0 && what.find("] ") != std::string::npos) {
      what = what.substr(what.find("] ") + 2);
    }
    const char* where = begin_ + std::min<std::size_t>(position > 0 ? position - 1 : 0, end_ - begin_);
    const int line = line_at(where);
    throw CaseError(file_, line, "invalid JSON: " + what, column_at(where));
  }

 private:
  bool other(const char* kind) {
    Value& v = scalar(Value::Kind::other);
    v.text = kind;
    return true;
  }
  // A number is known only once the character after it is read: when that
  // was a line end, the number stood on the line before.
  bool number(double x) {
    const char* at = reached_;
    if (at > begin_ && at[-1] == '\n') --at;
    Value& v = place(Value::Kind::number, line_at(at));
    v.number = x;
    return true;
  }
  Value& scalar(Value::Kind kind) { return place(kind, line_at(reached_)); }
  // Each value costs far more in the tree than in the text: their number is
  // bounded as the text's length is.
  void count_value() {
    if (++values_ > kMostValues)
      throw CaseError(file_, line_at(reached_), "more than " + std::to_string(kMostValues) + " values");
  }
  bool open(Value::Kind kind) {
    count_value();
    // The tree is freed by recursion: its depth is bounded, as TOML's is.
    if (stack_.size() >= std::size_t(kMostNesting))
      throw CaseError(file_, line_at(reached_),
                      "arrays and objects nested deeper than " + std::to_string(kMostNesting));
    Value* placed = &slot(line_at(reached_));
    placed->kind = kind;
    stack_.push_back(placed);
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  // A value of that kind and line, made where it belongs (counted first, as
  // the bound on values says).
  Value& place(Value::Kind kind, int line) {
    count_value();
    Value& v = slot(line);
    v.kind = kind;
    return v;
  }
  // A fresh value where the next one goes: the root, an array's next item or
  // the member of the key just read, made in place rather than moved there.
  // It stands at `line`, a member at its key's line.
  Value& slot(int line) {
    if (stack_.empty()) {
      root_ = Value();
      root_.line = line;
      return root_;
    }
    Value& parent = *stack_.back();
    // A case's tables and arrays mostly hold a handful: room for four at
    // once spares the first regrowths, each of which moves every value.
    if (parent.kind == Value::Kind::array) {
      if (parent.items.empty()) parent.items.reserve(4);
      Value& item = parent.items.emplace_back();
      item.line = line;
      return item;
    }
    if (parent.members.empty()) parent.members.reserve(4);
    Member& member = parent.members.emplace_back();
    member.key = std::move(key_);
    member.value.line = key_line_;
    return member.value;
  }
  int column_at(const char* at) { return columns_.at(at); }
  // Line numbers advance as the parser reads; it never reads backward.
  int line_at(const char* at) {
    if (at < counted_) {  // only the number rule steps back, by one character
      for (const char* p = at; p < counted_; ++p) line_ -= (*p == '\n');
    } else {
      for (const char* p = counted_; p < at; ++p) line_ += (*p == '\n');
    }
    counted_ = at;
    return line_;
  }

  const char* begin_;
  const char* end_;
  const char* reached_;
  const char* counted_;
  int line_;
  Columns columns_;
  const std::string& file_;
  Value root_;
  std::vector<Value*> stack_;
  std::string key_;
  int key_line_ = 0;
  std::size_t values_ = 0;
};

// A case as the filter mostly sees it: well-formed JSON of objects, arrays,
// plain numbers and strings without escapes. Read in one pass straight into
// the tree, with the lines and columns the full parser's builder gives them.
// Anything else (an escape, a syntax error, a bound reached, a duplicate key,
// a number out of range) makes it give up, and the full parser reads the text
// again, so every message is that parser's.
class QuickJson {
 public:
  QuickJson(std::string_view text, int first_line)
      : p_(text.data()), end_(text.data() + text.size()), columns_(text.data()), line_(first_line) {}

  bool parse(Value& root) {
    skip();
    if (p_ == end_ || *p_ != '{') return false;
    if (!value(root, 0, false)) return false;
    skip();
    return p_ == end_;
  }

 private:
  void skip() {
    for (; p_ < end_; ++p_) {
      const char c = *p_;
      if (c == '\n') ++line_;
      else if (c != ' ' && c != '\t' && c != '\r') break;
    }
  }
  bool value(Value& v, int depth, bool member) {
    if (p_ == end_ || ++values_ > kMostValues) return false;
    if (!member) v.line = line_;  // a member stands at its key's line
    switch (*p_) {
      case '{': {
        if (depth >= kMostNesting) return false;
        v.kind = Value::Kind::table;
        ++p_;
        skip();
        if (p_ < end_ && *p_ == '}') return ++p_, true;
        for (;;) {
          if (p_ == end_ || *p_ != '"') return false;
          const int key_line = line_;
          std::string_view key;
          if (!string(key) || v.find(key)) return false;
          skip();
          if (p_ == end_ || *p_ != ':') return false;
          ++p_;
          skip();
          if (v.members.empty()) v.members.reserve(4);
          Member& m = v.members.emplace_back();
          m.key.assign(key);
          m.value.line = key_line;
          if (!value(m.value, depth + 1, true)) return false;
          skip();
          if (p_ == end_) return false;
          if (*p_ == '}') return ++p_, true;
          if (*p_++ != ',') return false;
          skip();
        }
      }
      case '[': {
        if (depth >= kMostNesting) return false;
        v.kind = Value::Kind::array;
        ++p_;
        skip();
        if (p_ < end_ && *p_ == ']') return ++p_, true;
        for (;;) {
          if (v.items.empty()) v.items.reserve(4);
          if (!value(v.items.emplace_back(), depth + 1, false)) return false;
          skip();
          if (p_ == end_) return false;
          if (*p_ == ']') return ++p_, true;
          if (*p_++ != ',') return false;
          skip();
        }
      }
      case '"': {
        v.kind = Value::Kind::string;
        v.column = columns_.at(p_);
        v.verbatim = true;
        std::string_view text;
        if (!string(text)) return false;
        v.text.assign(text);
        return true;
      }
      case 't': return literal("true") && (v.kind = Value::Kind::boolean, v.boolean = true);
      case 'f': return literal("false") && (v.kind = Value::Kind::boolean, true);
      case 'n': return literal("null") && (v.kind = Value::Kind::other, v.text = "null", true);
      default: return number(v);
    }
  }
  // A string at its opening quote, without escapes, of well-formed UTF-8.
  bool string(std::string_view& text) {
    const char* start = ++p_;
    for (;;) {
      if (p_ == end_) return false;
      const unsigned char c = static_cast<unsigned char>(*p_);
      if (c == '"') break;
      if (c == '\\' || c < 0x20) return false;
      if (c < 0x80) {
        ++p_;
        continue;
      }
      const utf8::Step step = utf8::at(std::string_view(p_, std::size_t(end_ - p_)), 0);
      if (!step.valid) return false;
      p_ += step.size;
    }
    text = std::string_view(start, std::size_t(p_ - start));
    ++p_;
    return true;
  }
  bool literal(std::string_view word) {
    if (std::size_t(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }
  // JSON's number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, rounded
  // to nearest as the full parser rounds it.
  bool number(Value& v) {
    const char* start = p_;
    if (*p_ == '-') ++p_;
    if (p_ == end_ || !digit(*p_)) return false;
    if (*p_ == '0') ++p_;
    else while (p_ < end_ && digit(*p_)) ++p_;
    bool whole = true;
    if (p_ < end_ && *p_ == '.') {
      whole = false;
      if (++p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
      whole = false;
      if (++p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ < end_ && digit(*p_)) ++p_;
    }
    double x = 0;
    const auto [stop, error] = std::from_chars(start, p_, x);
    if (error != std::errc() || stop != p_ || !std::isfinite(x)) return false;
    // A whole number is read as an integer: "-0" is the integer 0.
    if (whole && x == 0) x = 0;
    v.kind = Value::Kind::number;
    v.number = x;
    return true;
  }

  const char* p_;
  const char* end_;
  Columns columns_;  // as the full parser's builder counts them
  int line_;
  std::size_t values_ = 0;
};

}  // namespace

Value parse_json(std::string_view text, const std::string& file, int first_line) {
  {
    Value root;
    if (QuickJson(text, first_line).parse(root)) {
      root.line = 0;
      return root;
    }
  }
  TreeBuilder builder(text, file, first_line);
  TracedChars begin(text.data(), builder.reached()), end(text.data() + text.size(), builder.reached());
  nlohmann::json::sax_parse(begin, end, &builder);
  Value root = builder.take_root();
  if (root.kind != Value::Kind::table)
    throw CaseError(file, root.line, std::string("a case is a JSON object, not ") + kind_name(root));
  root.line = 0;
  return root;
}

}  // namespace torvisk::cases
