// The pure half of the record layer: format lists parsed into descriptors,
// and the conversion of one field at a time in either direction. Nothing here
// touches a unit; the statements of record/record_io.h pair these with items.
//
// This component uses no other TORVISK code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torvisk {

/// One edit descriptor of a parsed format list.
struct Descriptor {
  enum Kind { A, I, F, E, G, X, slash, BN };
  Kind kind;
  int width;     // A: 0 means "the item's own length"; X: columns to skip
  int decimals;  // F, E, G
};

/// A parsed format list: the descriptors in order, repeat counts expanded.
struct FormatList {
  std::vector<Descriptor> items;
  bool has_data = false;  // some descriptor takes an item (not only /, nX, BN)
  /// Compact rendering for tests: "(/,A53,3E12.4)" gives "/ A53 E12.4 E12.4 E12.4".
  std::string str() const;
};

/// Parses a format list. A malformed list is a programming error, never
/// something a user can type: it aborts the program with a message.
FormatList parse_format(std::string_view format);

// Output fields: right-aligned in w columns, asterisks when the value does
// not fit, halves rounded away from zero.
/// Iw.
std::string format_i(int value, int w);
/// Fw.d.
std::string format_f(float value, int w, int d);
/// Ew.d, the mantissa 0.d...d and a two-digit exponent.
std::string format_e(float value, int w, int d);
/// The same fields written to out[0, w) (nothing for w <= 0) without an
/// allocation, for the record layer; each returns the columns written.
int format_i(char* out, int value, int w);
int format_f(char* out, float value, int w, int d);
int format_e(char* out, float value, int w, int d);

/// The outcome of converting one numeric input field: accepted, a character
/// the field does not accept, or a value beyond range (an overflowing real; one
/// too small for single precision becomes 0 quietly).
enum class FieldStatus { ok, invalid, out_of_range };
/// Reads a real field: blanks ignored, d implied decimals without a point,
/// every exponent form (E, D, a bare sign), a comma ending the field early.
/// The value is 0 unless the field is accepted.
FieldStatus read_real_field(std::string_view field, int d, float* value);
/// Reads an integer field: an optional sign and digits, blanks ignored.
FieldStatus read_int_field(std::string_view field, int* value);

}  // namespace torvisk
