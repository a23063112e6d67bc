// The shortest decimal text of a double, written into a caller's buffer. The
// writers print thousands of numbers per load case, and the library's general
// conversion costs several times the rest of the writing; this one gives the
// same characters (the fewest digits that read back as the same double, the
// nearest of those, fixed or e-form whichever is shorter, fixed on a tie).
#pragma once

namespace torvisk::results {

/// Room a caller leaves for one number: "-2.2250738585072014e-308" is 24 characters.
inline constexpr int kNumberChars = 32;

/// Writes the text std::to_chars(double) writes for the value; returns the end.
char* write_shortest(char* out, double value);

/// Writes the value as a JSON number that reads back as a double ("null" when not finite,
/// "1000.0" for a whole number); returns the end.
char* write_json_number(char* out, double value);

}  // namespace torvisk::results
