// Formatted record I/O: the one facility through which every prompt, echo,
// display, data file and report line of the program passes. A statement names
// a unit (the console or the single file unit), a format list such as
// "(/,A53,3E12.4)" and its items; records are fixed-column text lines.
//
// This component uses no other TORVISK code.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace torvisk {

enum Unit { console, file };

/// A text constant whose declared length differs from the width of the A
/// descriptor that writes it (a 60-character description under A50).
struct Text {
  std::string_view text;
  int length;  // the constant is `text` blank-padded (or cut) to this length
};

/// One item of a write or read statement.
///  - text constants (const char*, Text) and values (int, float) can only be written;
///  - variables are passed by address (char*, int*, float*) or, for character
///    variables longer than one column, as std::array<char, N>; they can be
///    written or read.
/// A plain text constant's declared length is the width of its A descriptor
/// (its own length under a bare A).
class Item {
 public:
  enum class Kind { text, chars, int_value, real_value, int_var, real_var };

  Item(const char* text) : kind_(Kind::text), text_(text), length_(-1) {}
  Item(Text t) : kind_(Kind::text), text_(t.text), length_(t.length) {}
  Item(char* answer) : kind_(Kind::chars), chars_(answer), length_(1) {}
  template <std::size_t N>
  Item(std::array<char, N>& chars) : kind_(Kind::chars), chars_(chars.data()), length_(int(N)) {}
  template <std::size_t N>
  Item(const std::array<char, N>& chars)
      : kind_(Kind::text), text_(chars.data(), N), length_(int(N)) {}
  Item(int value) : kind_(Kind::int_value), int_(value) {}
  Item(float value) : kind_(Kind::real_value), real_(value) {}
  Item(int* var) : kind_(Kind::int_var), int_var_(var) {}
  Item(float* var) : kind_(Kind::real_var), real_var_(var) {}

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }
  int length() const { return length_; }
  char* chars() const { return chars_; }
  int int_value() const { return int_; }
  float real_value() const { return real_; }
  int* int_var() const { return int_var_; }
  float* real_var() const { return real_var_; }

 private:
  Kind kind_;
  std::string_view text_;
  char* chars_ = nullptr;
  int length_ = 0;
  int int_ = 0;
  float real_ = 0;
  int* int_var_ = nullptr;
  float* real_var_ = nullptr;
};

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
  /// Compact rendering for tests: "(/,A53,3E12.4)" gives "/ A53 E12.4 E12.4 E12.4".
  std::string str() const;
};

/// Parses a format list; a malformed list is a programming error (asserts).
FormatList parse_format(std::string_view format);

// Pure field conversions, the heart of the formatter. Each field is exactly
// w characters (none for w <= 0).
std::string format_i(int value, int w);
std::string format_f(float value, int w, int d);
std::string format_e(float value, int w, int d);
/// The same fields written to out[0..w), for the record layer: no allocation.
int format_i(char* out, int value, int w);
int format_f(char* out, float value, int w, int d);
int format_e(char* out, float value, int w, int d);

/// Reads a numeric field (blanks ignored, d implied decimals, every exponent
/// form, a comma ending the field). Returns false when the field is invalid or
/// the value is beyond single precision.
bool parse_real(std::string_view field, int d, float* value);
bool parse_int(std::string_view field, int* value);

/// The outcome of converting one numeric input field: the same rules as
/// parse_real and parse_int, telling a bad character from a value beyond range
/// (an overflowing real; one too small for single precision becomes 0 quietly).
enum class FieldStatus { ok, invalid, out_of_range };
FieldStatus read_real_field(std::string_view field, int d, float* value);
FieldStatus read_int_field(std::string_view field, int* value);

/// Writes one or more records to a unit.
void write(Unit unit, std::string_view format, std::initializer_list<Item> items);
/// Reads one or more records from a unit into the variables among the items.
void read(Unit unit, std::string_view format, std::initializer_list<Item> items);

/// Connects the file unit to the file named by the first blank-delimited word
/// of `name`; all blank names a temporary file, removed on close. The file is
/// opened when first read (read-only; a missing file is a fatal error) or first
/// written (created or cut to empty; a file that cannot be written leaves the
/// unit unconnected).
void open(const std::array<char, 12>& name);
/// Writes out what is buffered and disconnects the file unit.
void close();
/// The page pause: "Press Enter to Continue." and one line read and discarded.
void pause();
/// The program stop: closes the file unit and ends the run (exit status 0).
[[noreturn]] void stop();

/// Names the running procedure for the fatal error report's call chain while
/// it is alive: `const Procedure here("RDMELD");`.
class Procedure {
 public:
  explicit Procedure(const char* name);
  ~Procedure();
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;
};

/// A failed read or write statement. Thrown by the record layer; only the
/// driver turns it into the fatal error report and exit status 4.
struct RecordError {
  enum Kind {
    invalid_character,  // a character a numeric field does not accept
    end_of_file,        // a read when the unit has no further record
    not_connected,      // read or write on an unconnected file unit
    write_refused,      // the device refused a write (a full disk)
    out_of_range,       // a real beyond the range of single precision
    open_failed,        // a file to read that does not exist or cannot be opened
  };
  Kind kind;
  bool has_unit = true;     // false: no File/Unit/Record/Position line
  std::string file;         // "STDIN", "STDOUT" or the file name
  bool is_console = false;  // the unit is written as "*"
  long record = 0;          // counted from 1 since the unit was connected; at
                            // the end of a file, the record that was missing
  int position = 0;         // column reached in the record: the last column of
                            // the failing field (the comma that ended it early),
                            // counting a short record as padded with blanks;
                            // for a refused write the record's length; 0 when
                            // no record was begun (end of file, open failure)
  std::vector<std::string> chain;  // running procedure first, _MAIN last
};

/// Thrown by stop(): the normal end of the run.
struct ProgramStop {};

/// The fatal error report, exactly as written to standard error.
std::string fatal_report(const RecordError& error);

/// Closes the file unit (removing a temporary file) without reporting anything;
/// used by the driver before it writes the fatal report.
void close_all();

/// Keyboard interrupt: installs the handler that shows ^C, closes the open
/// file, removes a temporary file and ends with exit status 1.
void install_interrupt_handler();

// Test seams: the console backed by strings instead of the process's own
// standard input and output.
void use_string_console(std::string typed_lines);
std::string take_console_output();
void use_process_console();

/// Connects the file unit to a file named by a path of any length (a library
/// file in the installed data directory); otherwise exactly as open().
void open_path(std::string_view path);
/// A value just read from the file unit that the data model cannot hold (a
/// count beyond its capacity): ends the run with the fatal error report
/// "Number out of range" naming the file and the record just read;
/// `position` is the last column of the refused field.
[[noreturn]] void refuse_record(int position);

}  // namespace torvisk
