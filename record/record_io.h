// Formatted record I/O: the one facility through which every prompt, echo,
// display, data file and report line of the program passes. A statement names
// a unit (the console or the single file unit), a format list such as
// "(/,A53,3E12.4)" and its items; records are fixed-column text lines. The
// pure conversions of single fields stand apart in record/fields.h.
//
// There is one record layer per process (one console, one file unit, one set
// of signal handlers). This component uses no other TORVISK code; it is made
// of record/console.cc, file_unit.cc, statements.cc, signals.cc and
// test_seams.cc, with record/fields.h, and this is its one face.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "record/fields.h"

namespace torvisk {

enum Unit { console, file };

/// A text constant that is not a literal in the statement (one chosen from a
/// table), or one whose declared length differs from the width of the A
/// descriptor that writes it (a 60-character description under A50).
struct Text {
  std::string_view text;
  int length = -1;  // the constant is `text` blank-padded (or cut) to this
                    // length; -1: the width of its A descriptor
};

/// One item of a write or read statement.
///  - text constants (string literals, Text, const std::array<char, N>) and
///    values (char, int, float) can only be written;
///  - variables are passed by address (char*, int*, float*) or, for character
///    variables longer than one column, as std::array<char, N>; they are read.
/// A plain text constant's declared length is the width of its A descriptor
/// (its own length under a bare A). Only a literal makes a text constant, so
/// the address of a character in a const state (const char*) matches nothing.
class Item {
 public:
  enum class Kind { text, chars, char_value, int_value, real_value, int_var, real_var };

  template <std::size_t N>
  Item(const char (&text)[N]) : kind_(Kind::text), length_(-1), size_(N - 1), text_(text) {}
  Item(Text t) : kind_(Kind::text), length_(t.length), size_(t.text.size()), text_(t.text.data()) {}
  Item(char value) : kind_(Kind::char_value), length_(1), char_(value) {}
  Item(char* answer) : kind_(Kind::chars), length_(1), chars_(answer) {}
  template <std::size_t N>
  Item(std::array<char, N>& chars) : kind_(Kind::chars), length_(int(N)), chars_(chars.data()) {}
  template <std::size_t N>
  Item(const std::array<char, N>& chars)
      : kind_(Kind::text), length_(int(N)), size_(N), text_(chars.data()) {}
  Item(int value) : kind_(Kind::int_value), int_(value) {}
  Item(float value) : kind_(Kind::real_value), real_(value) {}
  Item(int* var) : kind_(Kind::int_var), int_var_(var) {}
  Item(float* var) : kind_(Kind::real_var), real_var_(var) {}

  // Each accessor reads the member its kind() sets; a statement builds a
  // dozen items, so they share one word.
  Kind kind() const { return kind_; }
  std::string_view text() const { return {text_, size_}; }
  int length() const { return length_; }
  char* chars() const { return chars_; }
  char char_value() const { return char_; }
  int int_value() const { return int_; }
  float real_value() const { return real_; }
  int* int_var() const { return int_var_; }
  float* real_var() const { return real_var_; }

 private:
  Kind kind_;
  int length_ = 0;
  std::size_t size_ = 0;  // of text_
  union {
    const char* text_;
    char* chars_;
    char char_;
    int int_;
    float real_;
    int* int_var_;
    float* real_var_;
  };
};

/// Writes one or more records to a unit.
void write(Unit unit, std::string_view format, std::initializer_list<Item> items);
/// Reads one or more records from a unit into the variables among the items.
void read(Unit unit, std::string_view format, std::initializer_list<Item> items);

/// What a file written through the unit holds: a report, which a run can
/// make again, or data the user typed, which must read back as it was saved.
enum class Contents { report, data };

/// Connects the file unit to the file named by the first blank-delimited word
/// of `name`; all blank names a temporary file of the program's own (in
/// TMPDIR, else the system's temporary folder), removed on close, and reports
/// name it as typed, by its blanks. The file is opened when first read
/// (read-only; a missing file or one that is not a regular file is a fatal
/// error) or first written: the records are kept, and at close they go to a
/// new file beside the old one in one write and that file is put in place of
/// the old (a report exchanged with it, the old then removed; data renamed
/// over it) only when the write, the sync (data only) and the close
/// succeeded, so a failed or interrupted save leaves the old file whole. A file that cannot be
/// written (no such folder, a read-only file) leaves the unit unconnected. A
/// data file refuses, before anything is written, a value its field shows as
/// asterisks ("Number out of range" at that field).
void open(const std::array<char, 12>& name, Contents contents = Contents::report);
/// Puts what was written in place (see open) and disconnects the file unit; a
/// refused write, sync, close or rename ends the run with the fatal report
/// "Write refused by the device" naming the record of the first byte that was
/// not written (the last record when every byte was).
void close();
/// The page pause: "Press Enter to Continue." and one line read and discarded.
void pause();
/// The normal end of the run: closes the file unit and writes out the console
/// output held back; a refused write throws as its statement would have.
void finish();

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
    no_memory,          // an allocation the statement needed was refused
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

/// The fatal error report, exactly as written to standard error.
std::string fatal_report(const RecordError& error);

/// Closes the file unit (removing a temporary file) and writes out the console
/// output held back, without reporting anything; used by the driver before it
/// writes the fatal report.
void close_all();

/// The signals that end a run, each first writing out the console output held
/// back: Ctrl-C (SIGINT) shows ^C, closes the open file,
/// removes the temporary file and an unfinished save and ends with exit status
/// 1; SIGTERM, SIGHUP and SIGQUIT clean up the same way, then end the run by
/// that signal. A signal ignored when the program started stays ignored.
/// SIGXFSZ is ignored, so a write beyond the file size limit is refused as a
/// full disk is; SIGPIPE keeps its default.
void install_interrupt_handler();
/// The same clean-up for the command line, where SIGINT too ends the run by
/// that signal (as TERM, HUP and QUIT do): a script or a shell loop sees an
/// interrupted command, and no ^C joins results on standard output.
void install_ending_signal_handler();

/// A file written outside the record statements (the command line's results,
/// plots and case files), replaced as the file unit replaces a save: the
/// bytes go to a new file beside the target, created exclusively, which is
/// renamed over the target only when every write, the sync (when asked) and
/// the close succeeded, so a failed or interrupted write leaves the old file
/// whole. The target's permission bits are kept (a new name gets what the
/// umask allows); a symbolic link at the name is replaced, never followed; a
/// device or a pipe cannot be replaced and is written in place. The signals
/// of install_interrupt_handler remove the new file while it is unfinished.
/// Or standard output, written as it comes. Every call returns "" when it
/// succeeded, else the system's reason ("No space left on device"); after a
/// failure the new file is gone and the object is closed.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an unfinished new file is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// Begins the new file for `path`; nothing at `path` changes yet.
  std::string open(const std::string& path);
  /// Writes to standard output instead.
  void open_standard_output();
  std::string write(std::string_view bytes);
  /// Puts the file in place (synced first when `sync`); for standard output
  /// or a device, only the sync.
  std::string finish(bool sync);
  /// Removes the new file and leaves the target as it was.
  void abandon();
  bool is_open() const { return fd_ >= 0; }

 private:
  std::string fail(int error);
  std::string path_;
  std::string unfinished_;  // empty: written in place
  int fd_ = -1;
  int slot_ = -1;  // where the signal handlers find unfinished_
};

/// True when the console shows on a terminal, where bytes read from files are
/// shown with their control characters made harmless.
bool console_is_terminal();
/// A text read from a file as the console may show it: on a terminal, each
/// C0 control byte and DEL becomes '?' (no escape sequence reaches the
/// terminal); elsewhere (a pipe, a file) the bytes are kept.
std::string shown_from_file(std::string_view text);

// Test seams: the console backed by strings instead of the process's own
// standard input and output, showing as a terminal would when asked.
void use_string_console(std::string typed_lines, bool terminal = false);
std::string take_console_output();
void use_process_console();

// Test seams: the file unit backed by named strings instead of the disk, as
// the console is by use_string_console. A blank name's temporary file is a
// string of its own, gone when it is closed.
/// Disconnects the file unit; from now on it reads and writes named strings,
/// starting with none.
void use_string_files();
/// Stores a named string file, as a test's prepared data file.
void put_string_file(std::string_view name, std::string bytes);
/// The named string files, by name.
const std::map<std::string, std::string, std::less<>>& string_files();
/// A string file's bytes ("" when there is none), removing it.
std::string take_string_file(std::string_view name);
/// Disconnects the file unit; from now on it uses the disk (the default).
void use_disk_files();

/// True when a file of this name exists: on the disk, or among the string
/// files while they are in use.
bool file_exists(std::string_view path);

/// Connects the file unit to a file named by a path of any length (a library
/// file in the installed data directory); otherwise exactly as open().
void open_path(std::string_view path, Contents contents = Contents::report);
/// Connects the file unit to standard output, for a report that is not a
/// file: written as a file would be and, at close, sent in one write after the
/// console output held back (a refused write is reported as for a file named
/// STDOUT). It cannot be read.
void open_standard_output();
/// A value just read from the file unit that the data model cannot hold (a
/// count beyond its capacity): ends the run with the fatal error report
/// "Number out of range" naming the file, the record just read and, as the
/// position, the last column of the last field read (the refused value).
[[noreturn]] void refuse_record();

}  // namespace torvisk
