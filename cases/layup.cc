#include "cases/layup.h"

#include <cctype>
#include <charconv>

#include "mechanics/utf8.h"

namespace torvisk::cases {

LayupError::LayupError(std::string_view layup, int column, std::string reason)
    : std::invalid_argument("layup \"" + std::string(layup) + "\": column " +
                            std::to_string(column) + ": " + reason),
      column_(column),
      reason_(std::move(reason)) {}

namespace {

constexpr char32_t kPlusMinus = U'\u00B1';   // ±
constexpr char32_t kMinusPlus = U'\u2213';   // ∓
constexpr char32_t kEnd = 0;

// Far more plies than any laminate has, few enough to analyse in moments.
constexpr std::size_t kMostPlies = 10000;
constexpr const char* kTooManyPlies = "a layup may stand for at most 10000 plies";

// Groups within groups: real layups nest two or three deep; the parser
// recurses once per level.
constexpr int kMostGroupDepth = 32;

// A ply while parsing: where in the text it came from, for the core's errors.
struct Placed {
  LayupPly ply;
  int column;
};
using Plies = std::vector<Placed>;

class Parser {
 public:
  // The shorthand as code points, so that a position is a column on the screen; a byte
  // that is not UTF-8 stands for itself, and is then refused.
  explicit Parser(std::string_view text) : text_(text), chars_(utf8::code_points(text)) {}

  // layup := "[" seq "]" [count] ["s"]
  std::vector<LayupPly> layup() {
    skip_blanks();
    expect('[', "expected '['");
    Plies plies = seq();
    expect(']', "expected '/' or ']'");
    const int where = column();
    const int times = peek_digit() ? count() : 1;
    Plies repeated = repeat(plies, times, where);
    skip_blanks();
    if (peek() == 's' || peek() == 'S') {
      if (2 * repeated.size() > kMostPlies) fail(kTooManyPlies);
      ++at_;
      repeated = mirror(repeated);
    }
    skip_blanks();
    if (peek() != kEnd) fail("unexpected text after the layup");
    check_single_core(repeated);
    std::vector<LayupPly> out;
    out.reserve(repeated.size());
    for (const Placed& p : repeated) out.push_back(p.ply);
    return out;
  }

 private:
  // seq := item { "/" item }
  Plies seq() {
    Plies plies;
    for (;;) {
      Plies one = item();
      plies.insert(plies.end(), one.begin(), one.end());
      skip_blanks();
      if (peek() != '/') return plies;
      ++at_;
    }
  }

  // item := ( angle | "(" seq ")" | "C" ) [ "_" count | count-after-group ]
  Plies item() {
    skip_blanks();
    Plies plies;
    bool group = false;
    if (peek() == '(') {
      if (++depth_ > kMostGroupDepth) fail("groups may nest at most 32 deep");
      ++at_;
      plies = seq();
      --depth_;
      expect(')', "expected '/' or ')'");
      group = true;
    } else if (peek() == 'C') {
      plies.push_back({{0.0, true}, column()});
      ++at_;
    } else {
      plies = angle();
    }
    if (peek() == '_') {
      ++at_;
      if (!peek_digit()) fail("expected a count after '_'");
      const int where = column();
      return repeat(plies, count(), where);
    }
    if (group && peek_digit()) {
      const int where = column();
      return repeat(plies, count(), where);
    }
    return plies;
  }

  // angle := [ "±" | "+-" | "∓" | "-+" | "+" | "-" ] number
  Plies angle() {
    const int where = column();
    double first = 1, second = 0;  // signs of the plies it stands for; second 0: one ply
    const char32_t c = peek();
    if (c == kPlusMinus || (c == '+' && peek(1) == '-')) {
      first = 1, second = -1;
    } else if (c == kMinusPlus || (c == '-' && peek(1) == '+')) {
      first = -1, second = 1;
    } else if (c == '-') {
      first = -1;
    }
    if (c == kPlusMinus || c == kMinusPlus) {
      ++at_;
    } else if (second != 0) {
      at_ += 2;
    } else if (c == '+' || c == '-') {
      ++at_;
    }
    const double value = number();
    Plies plies{{{first * value, false}, where}};
    if (second != 0) plies.push_back({{second * value, false}, where});
    return plies;
  }

  // number := digits [ "." digits ] | "." digits
  double number() {
    const int where = column();
    std::string digits;
    while (peek_digit() || (peek() == '.' && digits.find('.') == std::string::npos)) {
      digits.push_back(static_cast<char>(peek()));
      ++at_;
    }
    if (digits.empty() || digits == ".") {
      if (!digits.empty()) --at_;
      fail("expected a number");
    }
    // A letter run into the digits ("9O" for 90) makes it no number at all.
    if (peek() < 128 && std::isalnum(static_cast<int>(peek()))) fail("expected a number");
    // Digits beyond double precision (a slip of the keyboard) are no angle.
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) fail_at(where, "a number out of range");
    return value;
  }

  int count() {
    const int where = column();
    long n = 0;
    while (peek_digit()) {
      n = n * 10 + (peek() - '0');
      if (n > 1000) fail_at(where, "a count may be at most 1000");
      ++at_;
    }
    if (n < 1) fail_at(where, "a count must be at least 1");
    return static_cast<int>(n);
  }

  // Checked before the copies are made: nested counts multiply, and
  // "[((0_1000)1000)1000]" would otherwise ask for a billion plies.
  Plies repeat(const Plies& plies, int times, int where) const {
    if (plies.size() * static_cast<std::size_t>(times) > kMostPlies) fail_at(where, kTooManyPlies);
    Plies out;
    out.reserve(plies.size() * times);
    for (int t = 0; t < times; ++t) out.insert(out.end(), plies.begin(), plies.end());
    return out;
  }

  // The mirror about the mid-plane; a core must be the last ply of the upper
  // half, and is then the middle of the laminate, not doubled.
  Plies mirror(const Plies& upper) {
    for (std::size_t k = 0; k + 1 < upper.size(); ++k)
      if (upper[k].ply.core) fail_at(upper[k].column, "with 's', the core 'C' must be the last item");
    Plies out = upper;
    const bool core_last = !upper.empty() && upper.back().ply.core;
    for (std::size_t k = upper.size() - (core_last ? 1 : 0); k-- > 0;) out.push_back(upper[k]);
    return out;
  }

  void check_single_core(const Plies& plies) {
    int first = 0;
    for (const Placed& p : plies) {
      if (!p.ply.core) continue;
      if (first != 0) fail_at(p.column, "at most one core 'C'");
      first = p.column;
    }
  }

  void expect(char c, const char* reason) {
    skip_blanks();
    if (peek() != static_cast<char32_t>(c)) fail(reason);
    ++at_;
  }
  void skip_blanks() {
    while (peek() == ' ') ++at_;
  }
  char32_t peek(std::size_t ahead = 0) const {
    return at_ + ahead < chars_.size() ? chars_[at_ + ahead] : kEnd;
  }
  bool peek_digit() const { return peek() >= '0' && peek() <= '9'; }
  int column() const { return static_cast<int>(at_) + 1; }
  [[noreturn]] void fail(const char* reason) const { fail_at(column(), reason); }
  [[noreturn]] void fail_at(int where, const char* reason) const {
    throw LayupError(text_, where, reason);
  }

  std::string_view text_;
  std::u32string chars_;
  std::size_t at_ = 0;
  int depth_ = 0;  // groups open
};

}  // namespace

std::vector<LayupPly> parse_layup(std::string_view layup) { return Parser(layup).layup(); }

}  // namespace torvisk::cases
