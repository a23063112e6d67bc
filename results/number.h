// The shortest decimal text of a double, written into a caller's buffer. The
// writers print thousands of numbers per load case, and the library's general
// conversion costs several times the rest of the writing; this one gives the
// same characters (the fewest digits that read back as the same double, the
// nearest of those, fixed or e-form whichever is shorter, fixed on a tie).
#pragma once

#include <cstdint>
#include <cstring>

namespace torvisk::results {

/// Room a caller leaves for one number: at most 25 characters ("-2.2250738585072014e-308",
/// "-1180591620717411303424.0"), and scratch past them for whole-block copies.
inline constexpr int kNumberChars = 48;

/// Writes the text std::to_chars(double) writes for the value; returns the end.
char* write_shortest(char* out, double value);

/// Writes the value as a JSON number that reads back as a double ("null" when not finite,
/// "1000.0" for a whole number); returns the end.
char* write_json_number(char* out, double value);

/// The numbers one document has written so far, by their bits: a case repeats many values
/// (every ply of one angle has the same expansional strain), and copying their text back costs
/// a tenth of converting them again. Forget them between documents.
class NumberMemo {
 public:
  enum class Form { shortest, json };
  explicit NumberMemo(Form form) : form_(form) { clear(); }
  /// Forgets every number: a new document begins (its slots are told apart by generation).
  void forget() {
    if (++generation_ == 0) clear();
  }

  /// Writes the value as write_shortest or write_json_number would; returns the end.
  char* write(char* out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const unsigned slot = unsigned((bits * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
    // An empty slot holds the bits of a NaN, and a NaN never takes a slot.
    if (bits_[slot] == bits && generations_[slot] == generation_ && bits != kEmpty) {
      std::memcpy(out, text_[slot], sizeof text_[slot]);
      return out + size_[slot];
    }
    char* end = form_ == Form::json ? write_json_number(out, value) : write_shortest(out, value);
    if (value == value) {
      bits_[slot] = bits;
      generations_[slot] = generation_;
      size_[slot] = uint8_t(end - out);
      std::memcpy(text_[slot], out, sizeof text_[slot]);
    }
    return end;
  }

 private:
  static constexpr int kSlotBits = 9;
  static constexpr uint64_t kEmpty = ~uint64_t(0);
  void clear() {
    generation_ = 0;
    for (uint64_t& b : bits_) b = kEmpty;
    for (uint32_t& g : generations_) g = 0;
  }

  Form form_;
  uint32_t generation_ = 0;
  uint64_t bits_[1 << kSlotBits];
  uint32_t generations_[1 << kSlotBits];
  uint8_t size_[1 << kSlotBits];
  char text_[1 << kSlotBits][32];  // at most 25 characters used; copied as one block
};

}  // namespace torvisk::results
