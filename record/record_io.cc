// The units of the record layer and the statements that run on them: the
// console with its first-character line control, the single file unit, the
// pause, the stop and the fatal error report.
#include "record/record_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "record/record_io_internal.h"

namespace torvisk {

namespace {

// ---------------------------------------------------------------------------
// Raw byte output

// Writes every byte or reports that the device refused (a full disk, /dev/full).
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

// Reads what the descriptor holds until its end; false on a read error.
bool read_all(int fd, std::string* into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    into->append(buffer, std::size_t(n));
  }
}

// ---------------------------------------------------------------------------
// The call chain of the fatal report

std::vector<const char*>& procedures() {
  static std::vector<const char*> running;
  return running;
}

std::vector<std::string> call_chain() {
  const auto& running = procedures();
  return std::vector<std::string>(running.rbegin(), running.rend());
}

RecordError error_on(RecordError::Kind kind, std::string file, bool is_console, long record,
                     int position) {
  RecordError error;
  error.kind = kind;
  error.file = std::move(file);
  error.is_console = is_console;
  error.record = record;
  error.position = position;
  error.chain = call_chain();
  return error;
}

// ---------------------------------------------------------------------------
// The console

// The code page 437 box bytes of the report headings and their Unicode twins,
// for a terminal that shows UTF-8.
struct BoxByte {
  unsigned char byte;
  const char* utf8;
};
constexpr BoxByte box_bytes[] = {
    {0xDA, "\u250C"}, {0xBF, "\u2510"}, {0xB3, "\u2502"}, {0xC0, "\u2514"}, {0xD9, "\u2518"},
};

bool locale_is_utf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      name = value;
      break;
    }
  }
  if (!name) return false;
  std::string upper_name;
  for (const char* c = name; *c; ++c) upper_name += char(std::toupper((unsigned char)*c));
  return upper_name.find("UTF-8") != std::string::npos ||
         upper_name.find("UTF8") != std::string::npos;
}

std::string with_unicode_boxes(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    const BoxByte* box = std::find_if(std::begin(box_bytes), std::end(box_bytes),
                                      [c](const BoxByte& b) { return b.byte == (unsigned char)c; });
    if (box != std::end(box_bytes))
      shown += box->utf8;
    else
      shown += c;
  }
  return shown;
}

struct Console {
  // Input: typed lines, from standard input or from a test's string.
  bool strings = false;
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
  int terminal = -1;          // standard output is a terminal; unknown until
  int boxes_as_unicode = -1;  // the first real write
};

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

HeldConsole held;

Console& the_console() {
  static Console console;
  return console;
}

// Handled signals are kept waiting while held output goes out, so a handler
// never writes the same bytes a second time.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&handled, signal);
    sigprocmask(SIG_BLOCK, &handled, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Writes out the held console output. A refusal is reported as the statement
// whose bytes were refused would have reported it, with its call chain.
void send_held_console() {
  if (held.length == 0) return;
  std::size_t sent = 0;
  bool refused = false;
  {
    const SignalsHeld quiet;
    const std::size_t length = std::size_t(held.length);
    while (sent < length) {
      const ssize_t n = ::write(1, held.bytes + sent, length - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        refused = true;
        break;
      }
      sent += std::size_t(n);
    }
    held.length = 0;
  }
  const int count = held.count;
  held.count = 0;
  if (!refused) return;
  const HeldStatement* s = held.statements;
  while (s + 1 < held.statements + count && s->end <= sent) ++s;
  RecordError error;
  error.kind = RecordError::write_refused;
  error.file = "STDOUT";
  error.is_console = true;
  error.record = s->record;
  error.position = s->position;
  error.chain.assign(s->chain, s->chain + s->depth);
  throw error;
}

// True when standard input has bytes (or its end) to give without waiting.
bool input_ready() {
  pollfd input{0, POLLIN, 0};
  return ::poll(&input, 1, 0) != 0;
}

// The next typed line, without its LF and a CR just before it; false at the
// end of input.
bool next_line(std::string* line) {
  Console& c = the_console();
  for (;;) {
    const std::size_t lf = c.typed.find('\n', c.next);
    if (lf != std::string::npos || c.input_ended) {
      const std::size_t end = lf == std::string::npos ? c.typed.size() : lf;
      if (lf == std::string::npos && end == c.next) return false;
      *line = c.typed.substr(c.next, end - c.next);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      c.next = lf == std::string::npos ? end : lf + 1;
      return true;
    }
    if (c.strings) {
      c.input_ended = true;
      continue;
    }
    c.typed.erase(0, c.next);
    c.next = 0;
    if (held.length > 0 && !input_ready()) send_held_console();
    char buffer[4096];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      c.input_ended = true;
    else
      c.typed.append(buffer, std::size_t(n));
  }
}

std::string console_record() {
  Console& c = the_console();
  std::string line;
  if (!next_line(&line))
    throw error_on(RecordError::end_of_file, "STDIN", true, c.lines_read + 1, 0);
  ++c.lines_read;
  return line;
}

// Adds the statement's bytes to the held output, when they fit beside it.
bool hold(std::string_view bytes, long record, int position) {
  const auto& running = procedures();
  if (std::size_t(held.length) + bytes.size() > sizeof held.bytes ||
      held.count == int(std::size(held.statements)) ||
      running.size() > std::size(held.statements[0].chain))
    return false;
  HeldStatement& s = held.statements[held.count++];
  s.end = std::size_t(held.length) + bytes.size();
  s.record = record;
  s.position = position;
  s.depth = int(running.size());
  std::copy(running.rbegin(), running.rend(), s.chain);
  std::memcpy(held.bytes + held.length, bytes.data(), bytes.size());
  // The bytes are in place before the handler may count them.
  std::atomic_signal_fence(std::memory_order_release);
  held.length = sig_atomic_t(s.end);
  return true;
}

// Ends a statement's output: on a terminal it is written at once, so what the
// user sees never lags; elsewhere it is held until a read would wait, a pause,
// the end of the run, the fatal report or a signal.
void flush_console() {
  Console& c = the_console();
  if (c.pending.empty()) return;
  if (c.strings) {
    c.captured += c.pending;
    c.pending.clear();
    return;
  }
  if (c.terminal < 0) {
    c.terminal = ::isatty(1);
    c.boxes_as_unicode = c.terminal && locale_is_utf8();
  }
  if (!c.terminal) {
    if (hold(c.pending, c.records_written, c.last_length)) {
      c.pending.clear();
      return;
    }
    send_held_console();
    if (hold(c.pending, c.records_written, c.last_length)) {
      c.pending.clear();
      return;
    }
  }
  std::string bytes;
  bytes.swap(c.pending);
  if (c.boxes_as_unicode) bytes = with_unicode_boxes(bytes);
  if (!write_all(1, bytes))
    throw error_on(RecordError::write_refused, "STDOUT", true, c.records_written, c.last_length);
}

// First-character line control: the first character chooses the advance
// before the record and is not shown.
std::string_view line_advance(char control) {
  switch (control) {
    case '0': return "\r\n\n";
    case '1': return "\r\n\f";
    case '+': return "\r";
    case '&': return "";
    case '2': return "\r\n\n\n";
    case '3': return "\r\n\n\n\n";
    case '4': return "\r\n\n\n\n\n";
    case '5': return "\r\n\n\n\n\n\n";
    case '6': return "\r\n\n\n\n\n\n\n";
    case '7': return "\r\n\n\n\n\n\n\n\n";
    case '8': return "\r\n\n\n\n\n\n\n\n\n";
    case '9': return "\r\n\n\n\n\n\n\n\n\n\n";
    default: return "\r\n";
  }
}

void show_record(const std::string& record) {
  Console& c = the_console();
  if (record.empty()) {
    c.pending += "\r\n";  // an empty record ends with its own line advance
  } else {
    c.pending += line_advance(record[0]);
    c.pending.append(record, 1);
  }
  c.line_advanced = false;
  ++c.records_written;
  c.last_length = int(record.size());
}

// ---------------------------------------------------------------------------
// The file unit

// What the interrupt handler needs, kept where it may read it safely.
volatile sig_atomic_t interrupt_fd = -1;
volatile sig_atomic_t interrupt_has_temporary = 0;
char interrupt_temporary[PATH_MAX];

struct FileUnit {
  bool connected = false;
  std::string name;
  bool temporary = false;
  int fd = -1;
  enum Mode { unopened, reading, writing } mode = unopened;
  std::string content;  // a file being read, up to a Ctrl-Z
  std::size_t next = 0;
  long records = 0;  // since connected
  int last_field_end = 0;  // the last column of the last field read
};

FileUnit& the_file() {
  static FileUnit unit;
  return unit;
}

// The test seam: named strings standing in for the disk's files.
struct StringFiles {
  bool in_use = false;
  std::map<std::string, std::string, std::less<>> files;
};

StringFiles& string_store() {
  static StringFiles store;
  return store;
}

constexpr const char* kStringTemporary = "(temporary)";  // never a name typed in 12 columns

// Keeps a keyboard interrupt waiting while the file unit and what the handler
// knows of it disagree: a signal pending during a system call is taken as the
// call returns, so a temporary file just made but not yet recorded would
// otherwise outlive the interrupt.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &previous_);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};

void set_fd(FileUnit& f, int fd) {
  f.fd = fd;
  interrupt_fd = fd;
}

void disconnect() {
  const InterruptsHeld held;
  FileUnit& f = the_file();
  if (f.fd >= 0) {
    const int fd = f.fd;
    set_fd(f, -1);
    ::close(fd);
  }
  if (f.temporary && string_store().in_use) {
    string_store().files.erase(f.name);
  } else if (f.temporary) {
    interrupt_has_temporary = 0;
    ::unlink(f.name.c_str());
  }
  f = FileUnit{};
}

RecordError not_connected() {
  RecordError error;
  error.kind = RecordError::not_connected;
  error.has_unit = false;
  error.chain = call_chain();
  return error;
}

RecordError file_error(RecordError::Kind kind, long record, int position) {
  return error_on(kind, the_file().name, false, record, position);
}

// The first read of a connection opens it for reading only: a missing file is
// not created, a read-only one can be read.
void begin_reading() {
  FileUnit& f = the_file();
  if (!f.connected) throw not_connected();
  if (f.mode == FileUnit::reading) return;
  if (string_store().in_use) {
    const auto found = string_store().files.find(f.name);
    if (found == string_store().files.end())
      throw file_error(RecordError::open_failed, f.records + 1, 0);
    f.mode = FileUnit::reading;
    f.content = found->second;
    f.next = 0;
    const std::size_t ctrl_z = f.content.find('\x1A');  // ends the file
    if (ctrl_z != std::string::npos) f.content.resize(ctrl_z);
    return;
  }
  if (!f.temporary) {
    if (f.fd >= 0) ::close(f.fd);
    set_fd(f, ::open(f.name.c_str(), O_RDONLY));
    if (f.fd < 0) throw file_error(RecordError::open_failed, f.records + 1, 0);
  }
  f.mode = FileUnit::reading;
  f.content.clear();
  f.next = 0;
  if (!read_all(f.fd, &f.content)) throw file_error(RecordError::open_failed, f.records + 1, 0);
  const std::size_t ctrl_z = f.content.find('\x1A');  // ends the file
  if (ctrl_z != std::string::npos) f.content.resize(ctrl_z);
}

// The first write of a connection creates the file or cuts it to empty. A
// file that cannot be opened for writing (no such directory, an existing file
// that may not be written) leaves the unit unconnected, so the write fails as
// on an unconnected unit.
void begin_writing() {
  FileUnit& f = the_file();
  if (!f.connected) throw not_connected();
  if (f.mode == FileUnit::writing) return;
  if (string_store().in_use) {
    string_store().files[f.name].clear();
    f.mode = FileUnit::writing;
    return;
  }
  if (!f.temporary) {
    if (f.fd >= 0) ::close(f.fd);
    set_fd(f, ::open(f.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (f.fd < 0) {
      f.connected = false;
      throw not_connected();
    }
  }
  f.mode = FileUnit::writing;
}

// A record of a file ends at a CR (the byte after it is skipped) or at an LF
// without a CR, as lines from an ordinary Linux editor do.
std::string file_record() {
  FileUnit& f = the_file();
  if (f.next >= f.content.size()) throw file_error(RecordError::end_of_file, f.records + 1, 0);
  const std::size_t end = f.content.find_first_of("\r\n", f.next);
  std::string record;
  if (end == std::string::npos) {
    record = f.content.substr(f.next);
    f.next = f.content.size();
  } else {
    record = f.content.substr(f.next, end - f.next);
    f.next = end + (f.content[end] == '\r' ? 2 : 1);
  }
  ++f.records;
  return record;
}

// Each record goes out at once, so a refused write is seen by its statement.
void file_write_record(const std::string& record) {
  FileUnit& f = the_file();
  if (string_store().in_use) {
    ++f.records;
    string_store().files[f.name] += record + "\r\n";
    return;
  }
  ++f.records;
  if (!write_all(f.fd, record + "\r\n"))
    throw file_error(RecordError::write_refused, f.records, int(record.size()));
}

// ---------------------------------------------------------------------------
// Statements

// Pairs descriptors with items. When the items are used up, processing goes on
// through / and nX up to the next data descriptor or the end of the list; items
// left at the end of the list start a new record and the list again.
template <class Data, class Skip, class NextRecord>
void run_format(const FormatList& list, std::size_t item_count, Data data, Skip skip,
                NextRecord next_record) {
  const bool has_data = std::any_of(list.items.begin(), list.items.end(), [](const Descriptor& d) {
    return d.kind != Descriptor::X && d.kind != Descriptor::slash && d.kind != Descriptor::BN;
  });
  if (item_count > 0 && !has_data) record_io_misuse("items for a list without data descriptors");
  std::size_t used = 0;
  for (;;) {
    for (const Descriptor& d : list.items) {
      switch (d.kind) {
        case Descriptor::X: skip(d.width); break;
        case Descriptor::slash: next_record(); break;
        case Descriptor::BN: break;  // blanks are ignored in numeric fields anyway
        default:
          if (used == item_count) return;
          data(d, used++);
      }
    }
    if (used == item_count) return;
    next_record();
  }
}

// The A field of an item, in `buffer`. A text constant is blank-padded (or
// cut) to its declared length L, which is the A width unless it says
// otherwise; then w > L right-aligns the item and w <= L keeps its first w
// characters.
void a_field(const Item& item, int width, std::string& buffer) {
  std::string_view chars;  // the item's characters, blank-padded to length
  int length = 0;
  char one = 0;
  switch (item.kind()) {
    case Item::Kind::text: {
      const std::string_view text = item.text();
      length = item.length() >= 0 ? item.length() : width > 0 ? width : int(text.size());
      chars = text.substr(0, std::min(text.size(), std::size_t(length)));
      break;
    }
    case Item::Kind::chars:
      length = item.length();
      chars = std::string_view(item.chars(), std::size_t(length));
      break;
    case Item::Kind::char_value:
      one = item.char_value();
      length = 1;
      chars = std::string_view(&one, 1);
      break;
    default: record_io_misuse("A with a numeric item");
  }
  const int w = width == 0 ? length : width;
  const std::size_t shown = std::size_t(std::min(w, length));
  buffer.assign(std::size_t(std::max(w - length, 0)), ' ');
  buffer.append(chars.substr(0, std::min(chars.size(), shown)));
  buffer.append(shown - std::min(chars.size(), shown), ' ');
}

int integer_item(const Item& item) {
  if (item.kind() == Item::Kind::int_value) return item.int_value();
  if (item.kind() == Item::Kind::int_var) return *item.int_var();
  record_io_misuse("I with a non-integer item");
}

float real_item(const Item& item) {
  if (item.kind() == Item::Kind::real_value) return item.real_value();
  if (item.kind() == Item::Kind::real_var) return *item.real_var();
  record_io_misuse("F or E with a non-real item");
}

// A numeric output field, written to out[0, w).
void numeric_field(const Descriptor& d, const Item& item, char* out) {
  switch (d.kind) {
    case Descriptor::I: format_i(out, integer_item(item), d.width); break;
    case Descriptor::F: format_f(out, real_item(item), d.width, d.decimals); break;
    case Descriptor::E: format_e(out, real_item(item), d.width, d.decimals); break;
    default: record_io_misuse("G is for input only");
  }
}

// One output field, in `buffer`: kept across a statement's fields, so a
// field is formatted without an allocation.
std::string_view output_field(const Descriptor& d, const Item& item, std::string& buffer) {
  if (d.kind == Descriptor::A) {
    a_field(item, d.width, buffer);
    return buffer;
  }
  buffer.resize(std::size_t(std::max(d.width, 0)));
  numeric_field(d, item, buffer.data());
  return buffer;
}

// The records of one write statement, each handed to `emit` as it ends.
template <class Emit>
void write_records(std::string_view format, std::initializer_list<Item> items, Emit emit) {
  const FormatList& list = cached_format(format);
  // Kept from statement to statement: a record costs no allocation.
  static std::string record, buffer;
  record.clear();
  std::size_t column = 0;  // where the next field goes, counted from 0
  run_format(
      list, items.size(),
      [&](const Descriptor& d, std::size_t k) {
        const Item& item = *(items.begin() + k);
        // Columns skipped by nX become blanks only once something follows them.
        if (record.size() < column) record.resize(column, ' ');
        if (d.kind != Descriptor::A && record.size() == column) {
          // At the record's end, as numeric fields nearly always are: in place.
          const std::size_t width = std::size_t(std::max(d.width, 0));
          record.resize(column + width);
          numeric_field(d, item, record.data() + column);
          column += width;
          return;
        }
        const std::string_view field = output_field(d, item, buffer);
        record.replace(column, std::min(field.size(), record.size() - column), field);
        column += field.size();
      },
      [&](int n) { column += std::size_t(n); },
      [&] {
        emit(record);
        record.clear();
        column = 0;
      });
  emit(record);  // the end of the statement ends the current record
}

// One read statement: `next` gives each record, `fail` builds the error for a
// bad field at a column of the current record. `*field_end` is left at the
// last column of the last field read: its descriptor's width, even where a
// comma ended the field early.
template <class Next, class Fail>
void read_records(std::string_view format, std::initializer_list<Item> items, Next next,
                  Fail fail, int* field_end) {
  const FormatList& list = cached_format(format);
  std::string record = next();  // every read begins with a new record
  std::size_t column = 0;
  // Columns beyond the end of the record read as blanks.
  auto field = [&](std::size_t width) {
    std::string text = column < record.size() ? record.substr(column, width) : std::string();
    text.resize(width, ' ');
    return text;
  };
  run_format(
      list, items.size(),
      [&](const Descriptor& d, std::size_t k) {
        const Item& item = *(items.begin() + k);
        if (d.kind == Descriptor::A) {
          if (item.kind() != Item::Kind::chars) record_io_misuse("A reads a character variable");
          const std::size_t length = std::size_t(item.length());
          const std::size_t width = d.width ? std::size_t(d.width) : length;
          std::string text = field(width);
          // w > L skips w - L columns; w < L fills the rest with blanks.
          if (width > length) text.erase(0, width - length);
          text.resize(length, ' ');
          std::copy(text.begin(), text.end(), item.chars());
          column += width;
          *field_end = int(column);
          return;
        }
        *field_end = int(column) + d.width;
        std::string text = field(std::size_t(d.width));
        const std::size_t comma = text.find(',');
        column += comma == std::string::npos ? text.size() : comma + 1;
        FieldStatus status;
        if (d.kind == Descriptor::I) {
          if (item.kind() != Item::Kind::int_var) record_io_misuse("I reads an integer variable");
          status = read_int_field(text, item.int_var());
        } else {
          if (item.kind() != Item::Kind::real_var) record_io_misuse("F, E, G read a real variable");
          status = read_real_field(text, d.decimals, item.real_var());
        }
        if (status == FieldStatus::invalid) throw fail(RecordError::invalid_character, int(column));
        if (status == FieldStatus::out_of_range) throw fail(RecordError::out_of_range, int(column));
      },
      [&](int n) { column += std::size_t(n); },
      [&] {
        record = next();
        column = 0;
      });
  // The rest of the last record is discarded.
}

}  // namespace

// ---------------------------------------------------------------------------
// The interface

void write(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  if (unit == console) {
    write_records(format, items, show_record);
    flush_console();
    return;
  }
  begin_writing();
  write_records(format, items, file_write_record);
}

void read(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  if (unit == console) {
    flush_console();
    Console& c = the_console();
    int field_end = 0;
    read_records(
        format, items, console_record,
        [&](RecordError::Kind kind, int column) {
          return error_on(kind, "STDIN", true, c.lines_read, column);
        },
        &field_end);
    return;
  }
  begin_reading();
  read_records(
      format, items, file_record,
      [](RecordError::Kind kind, int column) {
        return file_error(kind, the_file().records, column);
      },
      &the_file().last_field_end);
}

void open(const std::array<char, 12>& name) {
  disconnect();
  FileUnit& f = the_file();
  // The first blank-delimited word of the 12 columns; a zero byte (a name
  // never typed) ends it as a blank does.
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  const auto first = std::find_if_not(name.begin(), name.end(), blank);
  const auto last = std::find_if(first, name.end(), blank);
  if (first != name.end()) {
    f.name.assign(first, last);
    f.connected = true;
    return;
  }
  // All blank: an unnamed file of our own, removed when it is closed.
  if (string_store().in_use) {
    f.name = kStringTemporary;
    f.temporary = true;
    f.connected = true;
    string_store().files[f.name];
    return;
  }
  const char* directory = std::getenv("TMPDIR");
  std::string path = std::string(directory && *directory ? directory : "/tmp") + "/torviskXXXXXX";
  const InterruptsHeld held;
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return;  // the unit stays unconnected; its next statement fails
  if (path.size() < sizeof interrupt_temporary) {
    std::memcpy(interrupt_temporary, path.c_str(), path.size() + 1);
    interrupt_has_temporary = 1;
  }
  f.name = path;
  f.temporary = true;
  f.connected = true;
  set_fd(f, fd);
}

void close() { disconnect(); }

void close_all() {
  disconnect();
  try {
    send_held_console();
  } catch (const RecordError&) {
    // Nothing more can be shown; the report about to be written tells why.
  }
}

void pause() {
  Console& c = the_console();
  if (!c.line_advanced) c.pending += "\r\n";
  c.pending += "\n\rPress Enter to Continue.";
  flush_console();
  send_held_console();
  c.line_advanced = true;
  console_record();  // whatever is typed before Enter is ignored
}

void finish() {
  close();
  send_held_console();
}

Procedure::Procedure(const char* name) { procedures().push_back(name); }
Procedure::~Procedure() { procedures().pop_back(); }

namespace {

const char* kind_text(RecordError::Kind kind) {
  switch (kind) {
    case RecordError::invalid_character: return "Invalid character in numeric field";
    case RecordError::end_of_file: return "End of file encountered";
    case RecordError::not_connected: return "File not connected";
    case RecordError::write_refused: return "Write refused by the device";
    case RecordError::out_of_range: return "Number out of range";
    case RecordError::open_failed: return "Cannot open file";
  }
  return "Input/output error";
}

}  // namespace

std::string fatal_report(const RecordError& error) {
  std::string report = "\r\n";
  report += kind_text(error.kind);
  if (error.has_unit) {
    report += ",\r\n File=" + error.file + ", Unit=" + (error.is_console ? "*" : "10") +
              ", Record=" + std::to_string(error.record) +
              ", Position=" + std::to_string(error.position);
  }
  report += "\r\n";
  for (std::size_t k = 0; k < error.chain.size(); ++k)
    report += (k == 0 ? " in " : "\r\nCalled by ") + error.chain[k];
  if (!error.chain.empty()) report += "\r\n";
  return report;
}

namespace {

// Only async-signal-safe calls: write, close, unlink, _exit.
// A Ctrl-C typed at a terminal that echoes control characters is already
// shown there as ^C; only output going elsewhere (a pipe, a file) needs it
// written. tcgetattr is safe to call from the handler.
bool terminal_shows_interrupt() {
  termios input, output;
  return ::tcgetattr(0, &input) == 0 && ::tcgetattr(1, &output) == 0 &&
         (input.c_lflag & ISIG) && (input.c_lflag & ECHO) && (input.c_lflag & ECHOCTL);
}

// The console output still held; only write, so a handler may call it.
void write_held_from_handler() {
  const std::size_t length = std::size_t(held.length);
  std::atomic_signal_fence(std::memory_order_acquire);
  for (std::size_t sent = 0; sent < length;) {
    const ssize_t n = ::write(1, held.bytes + sent, length - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += std::size_t(n);
  }
}

extern "C" void on_interrupt(int) {
  write_held_from_handler();
  if (!terminal_shows_interrupt()) {
    const ssize_t shown = ::write(1, "^C", 2);
    (void)shown;
  }
  const int fd = interrupt_fd;
  if (fd >= 0) ::close(fd);
  if (interrupt_has_temporary) ::unlink(interrupt_temporary);
  ::_exit(1);
}

// A request to end the run (kill, a hung-up terminal): the held console
// output goes out, then the signal takes its usual course.
extern "C" void on_termination(int signal) {
  write_held_from_handler();
  ::signal(signal, SIG_DFL);
  ::raise(signal);  // delivered, with its default action, as the handler returns
}

}  // namespace

void install_interrupt_handler() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  action.sa_handler = on_interrupt;
  ::sigaction(SIGINT, &action, nullptr);
  action.sa_handler = on_termination;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

void use_string_console(std::string typed_lines) {
  Console& c = the_console();
  c = Console{};
  c.strings = true;
  c.typed = std::move(typed_lines);
}

std::string take_console_output() {
  std::string shown;
  shown.swap(the_console().captured);
  return shown;
}

void use_process_console() { the_console() = Console{}; }

void use_string_files() {
  disconnect();
  string_store() = StringFiles{};
  string_store().in_use = true;
}

void put_string_file(std::string_view name, std::string bytes) {
  string_store().files[std::string(name)] = std::move(bytes);
}

const std::map<std::string, std::string, std::less<>>& string_files() {
  return string_store().files;
}

std::string take_string_file(std::string_view name) {
  auto& files = string_store().files;
  const auto found = files.find(name);
  if (found == files.end()) return std::string();
  std::string bytes = std::move(found->second);
  files.erase(found);
  return bytes;
}

void use_disk_files() {
  disconnect();
  string_store() = StringFiles{};
}

bool file_exists(std::string_view path) {
  if (string_store().in_use) return string_store().files.count(path) > 0;
  struct stat info;
  return ::stat(std::string(path).c_str(), &info) == 0;
}

void open_path(std::string_view path) {
  disconnect();
  FileUnit& f = the_file();
  f.name.assign(path);
  f.connected = !path.empty();
}

void refuse_record() {
  const FileUnit& f = the_file();
  throw file_error(RecordError::out_of_range, f.records, f.last_field_end);
}

}  // namespace torvisk
