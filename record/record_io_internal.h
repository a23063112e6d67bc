// Shared between the files of the record layer (fields, console, file unit,
// statements, signals, test seams); not for use outside record/. The face of
// the layer is record/record_io.h.
//
// There is one record layer per process: one console, one file unit, one set
// of signal handlers, each a single object of static storage.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "record/fields.h"
#include "record/record_io.h"

namespace torvisk {

/// A statement that the program itself gets wrong (a malformed format list, an
/// item that does not fit its descriptor): never something a user can cause.
[[noreturn]] void record_io_misuse(const char* what);

/// The parsed list for a format text, parsed on first use and kept.
const FormatList& cached_format(std::string_view format);

namespace detail {

// ---------------------------------------------------------------------------
// Raw bytes (record/console.cc)

/// The columns of a record that are kept, on the console and in files: more
/// than any format list reads, so the rest of a longer record is read and
/// dropped and a huge line costs no memory.
constexpr std::size_t kRecordColumns = 1024;

/// Writes every byte it can; returns how many were written before the device
/// refused (a full disk, /dev/full, the file size limit), all when none was.
std::size_t write_all(int fd, std::string_view bytes);

enum class Got { more, end, error };
/// Appends the next bytes the descriptor gives to `into`.
Got read_more(int fd, std::string* into);

/// Appends bytes [from, to) of `text` to `record`, as far as the kept columns
/// (and one more, for a CR that may end the line) reach.
void keep_columns(std::string* record, std::string_view text, std::size_t from, std::size_t to);

// ---------------------------------------------------------------------------
// The call chain of the fatal report (record/statements.cc)

/// The running procedures, outermost first.
std::vector<const char*>& procedures();
/// The running procedures, innermost first, as the fatal report names them.
std::vector<std::string> call_chain();
/// A failed statement on a unit, with the call chain as it stands.
RecordError error_on(RecordError::Kind kind, std::string file, bool is_console, long record,
                     int position);

// ---------------------------------------------------------------------------
// The console (record/console.cc)

struct Console {
  // Input: typed lines, from standard input or from a test's string; `typed`
  // holds what was read and not yet taken, from `next` on.
  bool strings = false;
  bool terminal = false;  // the test seam's screen shows as a terminal
  std::string typed;
  std::size_t next = 0;
  bool input_ended = false;
  long lines_read = 0;  // STDIN records since program start
  // Output: bytes of the current statement, sent at its end.
  std::string pending;
  std::string captured;  // the test seam's screen
  bool line_advanced = true;
  long records_written = 0;  // STDOUT records since program start
  int last_length = 0;
  int stdout_is_terminal = -1;  // unknown until the first real write
  int boxes_as_unicode = -1;
};

/// The one console (an inline function's static: one object for the process).
inline Console& the_console() {
  static Console console;
  return console;
}

// Console output held back while standard output is not a terminal (a pipe,
// a file): a scripted session then writes its screens in a few large writes,
// not one per statement. The bytes live outside the heap, where a signal
// handler may still write them out. Each held statement keeps what a refusal
// of its bytes would report, so a refused write still names its statement.
struct HeldStatement {
  std::size_t end;  // where its bytes end in the held output
  long record;
  int position;
  int depth;  // procedures running, innermost first in chain
  const char* chain[8];
};

// Without member initialisers: the one object is zeroed with the program's
// static storage, so no static initialiser runs for it.
struct HeldConsole {
  char bytes[1 << 15];
  volatile sig_atomic_t length;
  HeldStatement statements[128];
  int count;
};

extern HeldConsole held_console;

/// Writes out the held console output. A refusal is reported as the statement
/// whose bytes were refused would have reported it, with its call chain.
void send_held_console();
/// Ends a statement's console output (see record/console.cc).
void flush_console();
/// Adds one record to the console output, after its line advance.
void show_record(std::string_view record);
/// The next typed record; the end of input is a fatal end of file.
std::string console_record();

// ---------------------------------------------------------------------------
// Signals (record/signals.cc)

/// The signals that end a run, whose handlers write out the held console
/// output and remove the files of the run.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

/// Keeps the ending signals waiting while it lives: while held output goes
/// out (so a handler never writes the same bytes a second time), and while
/// the file unit and what the handlers know of it disagree (a signal pending
/// during a system call is taken as the call returns, so a file just made but
/// not yet recorded would otherwise outlive the signal).
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// What the signal handlers need, kept where they may read it safely: the
// descriptor of the open file and the files that must not outlive the run
// (the blank name's temporary file, the new file of an unfinished save).
extern volatile sig_atomic_t interrupt_fd;
extern volatile sig_atomic_t interrupt_has_temporary;
extern char interrupt_temporary[PATH_MAX];
extern volatile sig_atomic_t interrupt_has_unfinished;
extern char interrupt_unfinished[PATH_MAX];
/// From a signal handler: removes the new files of the output files still
/// being written (record/output_file.cc). Async-signal-safe.
void remove_output_files();

// ---------------------------------------------------------------------------
// The file unit (record/file_unit.cc)

struct FileUnit {
  bool connected = false;
  std::string name;        // the path opened (a temporary file's own path)
  std::string shown_name;  // the file in reports: as the user gave it
  bool temporary = false;
  bool no_temporary = false;  // a blank name that no temporary folder took
  bool standard_output = false;  // records go to standard output at close
  Contents contents = Contents::report;
  int fd = -1;
  enum Mode { unopened, reading, writing } mode = unopened;
  // Reading: bytes read ahead, from `next` on; `ended` once the file's end
  // or its Ctrl-Z is reached.
  std::string ahead;
  std::size_t next = 0;
  bool ended = false;
  // Writing: every record with its CR LF, record k ending at record_ends[k-1],
  // put in place at close; `unfinished` is the new file beside the target
  // that is renamed over it (empty: written in place, as a device is).
  std::string written;
  std::vector<std::size_t> record_ends;
  std::string unfinished;
  long records = 0;  // since connected
  int last_field_end = 0;  // the last column of the last field read
};

/// The one file unit.
inline FileUnit& the_file() {
  static FileUnit unit;
  return unit;
}

// The test seam: named strings standing in for the disk's files.
struct StringFiles {
  bool in_use = false;
  std::map<std::string, std::string, std::less<>> files;
};

StringFiles& string_store();

/// Creates a file of its own at `prefix` and unpredictable letters, never one
/// that exists (nor the target of a link planted there); -1 (errno set) when
/// the folder will not take one. The output files (record/output_file.cc)
/// make theirs with it too.
int create_exclusive(const std::string& prefix, mode_t mode, std::string* path);

/// Closes the file and removes what must not outlive the connection: the
/// temporary file and the new file of a save that was not put in place.
void disconnect();
/// A failed statement on the file unit, naming the file as the user gave it.
RecordError file_error(RecordError::Kind kind, long record, int position);
/// Opens the connection for reading at its first read.
void begin_reading();
/// The next record of the file; its end is a fatal end of file.
std::string file_record();
/// Makes the new file the records will go to at the connection's first write.
void begin_writing();
/// Keeps a record; it goes out with the others at close, in one write.
void file_write_record(std::string_view record);
/// Puts what was written in place at close.
void finish_writing();

}  // namespace detail
}  // namespace torvisk
