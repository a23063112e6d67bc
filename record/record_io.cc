// The units of the record layer and the statements that run on them: the
// console with its first-character line control, the single file unit, the
// pause, the stop and the fatal error report.
#include "record/record_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <random>

#include "record/record_io_internal.h"

namespace torvisk {

namespace {

// ---------------------------------------------------------------------------
// Raw byte output

// The columns of a record that are kept, on the console and in files: more
// than any format list reads, so the rest of a longer record is read and
// dropped and a huge line costs no memory.
constexpr std::size_t kRecordColumns = 1024;

// How much is asked of a descriptor at a time.
constexpr std::size_t kChunk = 65536;

// Waits until the descriptor is ready: a "try again" (EAGAIN) from a
// non-blocking descriptor is no failure, only a wait.
void wait_for(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

// Writes every byte it can; returns how many were written before the device
// refused (a full disk, /dev/full, the file size limit), all when none was.
std::size_t write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for(fd, POLLOUT);
    } else {
      break;
    }
  }
  return done;
}

enum class Got { more, end, error };

// Appends the next bytes the descriptor gives to `into`.
Got read_more(int fd, std::string* into) {
  char buffer[kChunk];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into->append(buffer, std::size_t(n));
      return Got::more;
    }
    if (n == 0) return Got::end;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(fd, POLLIN);
      continue;
    }
    return Got::error;
  }
}

// Appends bytes [from, to) of `text` to `record`, as far as the kept columns
// (and one more, for a CR that may end the line) reach.
void keep_columns(std::string* record, std::string_view text, std::size_t from, std::size_t to) {
  const std::size_t room = kRecordColumns + 1 - std::min(record->size(), kRecordColumns + 1);
  record->append(text.substr(from, std::min(to - from, room)));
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
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&handled, signal);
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
    sent = write_all(1, std::string_view(held.bytes, length));
    refused = sent < length;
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

// The next typed line, without its LF and a CR just before it, cut to the
// kept columns; false at the end of input. Every byte is looked at once, so a
// line of any length costs time in proportion to it and memory for a chunk.
bool next_line(std::string* line) {
  Console& c = the_console();
  line->clear();
  bool begun = false;  // a byte or the LF of this line was read
  for (;;) {
    if (c.next == c.typed.size()) {
      c.typed.clear();
      c.next = 0;
      // Held output goes out before a read that would wait for the user.
      if (!c.strings && !c.input_ended && held.length > 0 && !input_ready()) send_held_console();
      if (c.strings || c.input_ended || read_more(0, &c.typed) != Got::more) {
        c.input_ended = true;
        break;
      }
      continue;
    }
    const std::size_t lf = c.typed.find('\n', c.next);
    const std::size_t end = lf == std::string::npos ? c.typed.size() : lf;
    keep_columns(line, c.typed, c.next, end);
    begun = true;
    c.next = lf == std::string::npos ? end : lf + 1;
    if (lf != std::string::npos) break;
  }
  if (!begun) return false;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  if (line->size() > kRecordColumns) line->resize(kRecordColumns);
  return true;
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
  if (c.stdout_is_terminal < 0) {
    c.stdout_is_terminal = ::isatty(1);
    c.boxes_as_unicode = c.stdout_is_terminal && locale_is_utf8();
  }
  if (!c.stdout_is_terminal) {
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
  if (write_all(1, bytes) < bytes.size())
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

// What the signal handlers need, kept where they may read it safely: the
// descriptor of the open file and the files that must not outlive the run
// (the blank name's temporary file, the new file of an unfinished save).
volatile sig_atomic_t interrupt_fd = -1;
volatile sig_atomic_t interrupt_has_temporary = 0;
char interrupt_temporary[PATH_MAX];
volatile sig_atomic_t interrupt_has_unfinished = 0;
char interrupt_unfinished[PATH_MAX];

struct FileUnit {
  bool connected = false;
  std::string name;        // the path opened (a temporary file's own path)
  std::string shown_name;  // the file in reports: as the user gave it
  bool temporary = false;
  bool no_temporary = false;  // a blank name that no temporary folder took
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

// The signals whose handlers remove files: held while the file unit and what
// the handlers know of it disagree. A signal pending during a system call is
// taken as the call returns, so a file just made but not yet recorded would
// otherwise outlive the signal.
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int number : kEndingSignals) sigaddset(&ending, number);
    sigprocmask(SIG_BLOCK, &ending, &previous_);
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

// Copies a path where a handler can find it; false when it does not fit.
bool remember(char (&slot)[PATH_MAX], volatile sig_atomic_t& has, const std::string& path) {
  if (path.size() >= sizeof slot) return false;
  std::memcpy(slot, path.c_str(), path.size() + 1);
  has = 1;
  return true;
}

// A name no one can guess, so no one can plant a file or a link there first.
std::string unpredictable_letters() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[12];
  if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
    std::random_device device;
    for (unsigned char& r : random) r = (unsigned char)device();
  }
  std::string text;
  for (unsigned char r : random) text += letters[r % (sizeof letters - 1)];
  return text;
}

// Creates a file of its own at `prefix` and unpredictable letters, never one
// that exists (nor the target of a link planted there); -1 when the folder
// will not take one.
int create_exclusive(const std::string& prefix, mode_t mode, std::string* path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = prefix + unpredictable_letters();
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Closes the file and removes what must not outlive the connection: the
// temporary file and the new file of a save that was not put in place.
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
  } else if (f.temporary && !f.no_temporary) {
    interrupt_has_temporary = 0;
    ::unlink(f.name.c_str());
  }
  if (!f.unfinished.empty()) {
    interrupt_has_unfinished = 0;
    ::unlink(f.unfinished.c_str());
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
  return error_on(kind, the_file().shown_name, false, record, position);
}

// The first read of a connection opens it for reading only: a missing file is
// not created, a read-only one can be read. Only a regular file is a data
// file: a folder, a device or a pipe is refused as a missing file is (opened
// without waiting, so a pipe nobody writes to cannot hold the run).
void begin_reading() {
  FileUnit& f = the_file();
  if (!f.connected) throw not_connected();
  if (f.no_temporary) throw file_error(RecordError::open_failed, f.records + 1, 0);
  if (f.mode == FileUnit::reading) return;
  if (string_store().in_use) {
    const auto found = string_store().files.find(f.name);
    if (found == string_store().files.end())
      throw file_error(RecordError::open_failed, f.records + 1, 0);
    f.mode = FileUnit::reading;
    f.ahead = found->second;
    f.next = 0;
    f.ended = true;  // all of it is at hand
    return;
  }
  if (!f.temporary) {
    if (f.fd >= 0) ::close(f.fd);
    set_fd(f, -1);
    const int fd = ::open(f.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw file_error(RecordError::open_failed, f.records + 1, 0);
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      throw file_error(RecordError::open_failed, f.records + 1, 0);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    set_fd(f, fd);
  }
  f.mode = FileUnit::reading;
  f.ahead.clear();
  f.next = 0;
  f.ended = false;
}

// Reads the next chunk of the file; false at its end.
bool read_ahead(FileUnit& f) {
  if (f.ended) return false;
  f.ahead.erase(0, f.next);
  f.next = 0;
  const Got got = read_more(f.fd, &f.ahead);
  if (got == Got::error) throw file_error(RecordError::open_failed, f.records + 1, 0);
  if (got == Got::end) f.ended = true;
  return got == Got::more;
}

// A record of a file ends at a CR (the byte after it is skipped) or at an LF
// without a CR, as lines from an ordinary Linux editor do; a Ctrl-Z ends the
// file. Records are read one at a time, so nothing after the Ctrl-Z is read,
// and only the kept columns of a long record are held.
std::string file_record() {
  FileUnit& f = the_file();
  std::string record;
  bool begun = false;  // a byte or the end of this record was read
  for (;;) {
    if (f.next == f.ahead.size() && !read_ahead(f)) break;
    const std::size_t stop = f.ahead.find_first_of("\r\n\x1A", f.next);
    const std::size_t end = stop == std::string::npos ? f.ahead.size() : stop;
    if (end > f.next) begun = true;
    keep_columns(&record, f.ahead, f.next, end);
    f.next = end;
    if (stop == std::string::npos) continue;
    if (f.ahead[stop] == '\x1A') {
      f.ahead.clear();
      f.next = 0;
      f.ended = true;
      break;
    }
    begun = true;
    f.next = stop + 1;
    if (f.ahead[stop] == '\r') {
      if (f.next == f.ahead.size()) read_ahead(f);
      if (f.next < f.ahead.size() && f.ahead[f.next] != '\x1A') ++f.next;
    }
    break;
  }
  if (!begun) throw file_error(RecordError::end_of_file, f.records + 1, 0);
  if (record.size() > kRecordColumns) record.resize(kRecordColumns);
  ++f.records;
  return record;
}

// The first write of a connection makes the new file the records will go to
// at close: beside the old file, in its folder, with its permission bits (a
// new name gets what the umask allows). A symbolic link at the name is
// replaced, never followed. A device or a pipe cannot be replaced and is
// written in place. A file that cannot be written (no such folder, a folder
// that will not take the new file, an existing file that may not be written)
// leaves the unit unconnected, so the write fails as on an unconnected unit.
void begin_writing() {
  FileUnit& f = the_file();
  if (!f.connected) throw not_connected();
  if (f.no_temporary) throw file_error(RecordError::open_failed, f.records + 1, 0);
  if (f.mode == FileUnit::writing) return;
  if (f.fd >= 0 && !f.temporary) {
    ::close(f.fd);
    set_fd(f, -1);
  }
  f.mode = FileUnit::writing;
  f.written.clear();
  f.record_ends.clear();
  if (string_store().in_use || f.temporary) return;
  auto refuse = [&f] {
    f.connected = false;
    return not_connected();
  };
  struct stat old;
  const bool exists = ::lstat(f.name.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) throw refuse();
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    const int fd = ::open(f.name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw refuse();
    set_fd(f, fd);
    return;
  }
  const bool replaces_file = exists && S_ISREG(old.st_mode);
  if (replaces_file && ::access(f.name.c_str(), W_OK) != 0) throw refuse();
  const std::size_t slash = f.name.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : f.name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? f.name : f.name.substr(slash + 1);
  const InterruptsHeld held;
  std::string path;
  const int fd = create_exclusive(folder + "." + base + ".", replaces_file ? 0600 : 0666, &path);
  if (fd < 0) throw refuse();
  if (replaces_file) ::fchmod(fd, old.st_mode & 07777);
  remember(interrupt_unfinished, interrupt_has_unfinished, path);
  f.unfinished = path;
  set_fd(f, fd);
}

// A record is kept; it goes out with the others at close, in one write.
void file_write_record(const std::string& record) {
  FileUnit& f = the_file();
  ++f.records;
  f.written += record;
  f.written += "\r\n";
  f.record_ends.push_back(f.written.size());
}

// The refused-write report for the record holding byte `offset` of the file
// (the last record when the refusal came after every byte was written); the
// connection is abandoned, the old file untouched.
RecordError refused_at(std::size_t offset) {
  FileUnit& f = the_file();
  const auto ends = f.record_ends;
  std::size_t k = std::size_t(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
  if (k == ends.size() && k > 0) k = ends.size() - 1;
  const std::size_t begin = k == 0 ? 0 : ends[k - 1];
  const int length = ends.empty() ? 0 : int(ends[k] - begin - 2);
  RecordError error = file_error(RecordError::write_refused, long(k) + 1, length);
  disconnect();
  return error;
}

// At close: the records go out in one write, a data file is synced, and the
// new file is renamed over the old only when all of that and the close
// succeeded.
void finish_writing() {
  FileUnit& f = the_file();
  if (string_store().in_use) {
    if (!f.temporary) string_store().files[f.name] = f.written;
    return;
  }
  const std::size_t written = write_all(f.fd, f.written);
  if (written < f.written.size()) throw refused_at(written);
  const std::size_t all = f.written.size();
  if (!f.unfinished.empty() && f.contents == Contents::data && ::fsync(f.fd) != 0)
    throw refused_at(all);
  if (f.temporary) return;  // removed at the disconnect that follows
  const int fd = f.fd;
  set_fd(f, -1);
  if (::close(fd) != 0) throw refused_at(all);
  if (f.unfinished.empty()) return;
  const InterruptsHeld held;
  if (::rename(f.unfinished.c_str(), f.name.c_str()) != 0) throw refused_at(all);
  interrupt_has_unfinished = 0;
  f.unfinished.clear();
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

// The records of one write statement, each handed to `emit` as it ends;
// `check` sees each field with the column it ends at before it is placed.
template <class Emit, class Check>
void write_records(std::string_view format, std::initializer_list<Item> items, Emit emit,
                   Check check) {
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
          check(d, std::string_view(record).substr(column), column + width);
          column += width;
          return;
        }
        const std::string_view field = output_field(d, item, buffer);
        check(d, field, column + field.size());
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
// last column of the last field read: where its descriptor's width ends, or
// the comma that ended it early.
template <class Next, class Fail>
void read_records(std::string_view format, std::initializer_list<Item> items, Next next,
                  Fail fail, int* field_end) {
  const FormatList& list = cached_format(format);
  std::string record = next();  // every read begins with a new record
  std::size_t column = 0;
  // Columns beyond the end of the record read as blanks.
  auto field = [&](std::size_t width) {
    assert(column + width <= kRecordColumns);  // no format reads beyond the kept columns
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
        if (comma != std::string::npos) *field_end = int(column);  // reading stopped at the comma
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

namespace {

// A number its field can only show as asterisks: saved so, it could never be
// read back.
bool shown_as_asterisks(const Descriptor& d, std::string_view field) {
  return (d.kind == Descriptor::I || d.kind == Descriptor::F || d.kind == Descriptor::E) &&
         !field.empty() && field.find_first_not_of('*') == std::string_view::npos;
}

// An allocation refused inside a statement ends the run with the fatal report
// on the statement's unit, never with an abort.
RecordError no_memory(Unit unit) {
  if (unit == console) {
    const Console& c = the_console();
    return error_on(RecordError::no_memory, "STDIN", true, c.lines_read + 1, 0);
  }
  return file_error(RecordError::no_memory, the_file().records + 1, 0);
}

void write_statement(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  if (unit == console) {
    write_records(format, items, show_record, [](const Descriptor&, std::string_view, std::size_t) {});
    flush_console();
    return;
  }
  begin_writing();
  const bool data = the_file().contents == Contents::data;
  write_records(format, items, file_write_record,
                [data](const Descriptor& d, std::string_view field, std::size_t end) {
                  if (data && shown_as_asterisks(d, field))
                    throw file_error(RecordError::out_of_range, the_file().records + 1, int(end));
                });
}

void read_statement(Unit unit, std::string_view format, std::initializer_list<Item> items) {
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

}  // namespace

void write(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  try {
    write_statement(unit, format, items);
  } catch (const std::bad_alloc&) {
    throw no_memory(unit);
  }
}

void read(Unit unit, std::string_view format, std::initializer_list<Item> items) {
  try {
    read_statement(unit, format, items);
  } catch (const std::bad_alloc&) {
    throw no_memory(unit);
  }
}

void open(const std::array<char, 12>& name, Contents contents) {
  close();
  FileUnit& f = the_file();
  f.contents = contents;
  // The first blank-delimited word of the 12 columns; a zero byte (a name
  // never typed) ends it as a blank does.
  auto blank = [](char c) { return c == ' ' || c == '\0'; };
  const auto first = std::find_if_not(name.begin(), name.end(), blank);
  const auto last = std::find_if(first, name.end(), blank);
  if (first != name.end()) {
    f.name.assign(first, last);
    f.shown_name = f.name;
    f.connected = true;
    return;
  }
  // All blank: an unnamed file of our own, removed when it is closed; the
  // reports name it as the user gave it, by its blanks.
  f.shown_name = std::string(name.size(), ' ');
  f.temporary = true;
  f.connected = true;
  if (string_store().in_use) {
    f.name = kStringTemporary;
    string_store().files[f.name];
    return;
  }
  // TMPDIR when it will take the file, else the system's temporary folder;
  // when neither will, the unit's next statement reports it cannot open it.
  const InterruptsHeld held;
  const char* chosen = std::getenv("TMPDIR");
  for (const char* folder : {chosen && *chosen ? chosen : nullptr, P_tmpdir}) {
    if (!folder) continue;
    std::string path;
    const int fd = create_exclusive(std::string(folder) + "/torvisk", 0600, &path);
    if (fd < 0) continue;
    if (!remember(interrupt_temporary, interrupt_has_temporary, path)) {
      ::close(fd);  // a path the handlers could not remove is not used
      ::unlink(path.c_str());
      continue;
    }
    f.name = path;
    set_fd(f, fd);
    return;
  }
  f.no_temporary = true;
}

void close() {
  FileUnit& f = the_file();
  if (f.connected && f.mode == FileUnit::writing) finish_writing();
  disconnect();
}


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
    case RecordError::no_memory: return "Insufficient memory";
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

// Only async-signal-safe calls: write, close, unlink, sigaction, sigprocmask,
// raise, _exit.
// A Ctrl-C typed at a terminal that echoes control characters is already
// shown there as ^C; only output going elsewhere (a pipe, a file) needs it
// written. tcgetattr is safe to call from the handler.
bool terminal_shows_interrupt() {
  termios input, output;
  return ::tcgetattr(0, &input) == 0 && ::tcgetattr(1, &output) == 0 &&
         (input.c_lflag & ISIG) && (input.c_lflag & ECHO) && (input.c_lflag & ECHOCTL);
}

// The console output still held, for a signal handler.
void write_held_from_handler() {
  const std::size_t length = std::size_t(held.length);
  std::atomic_signal_fence(std::memory_order_acquire);
  write_all(1, std::string_view(held.bytes, length));  // write and poll only
}

// Closes the open file and removes the temporary file and an unfinished save.
void remove_files_of_the_run() {
  const int fd = interrupt_fd;
  if (fd >= 0) ::close(fd);
  if (interrupt_has_temporary) ::unlink(interrupt_temporary);
  if (interrupt_has_unfinished) ::unlink(interrupt_unfinished);
  remove_output_files();
}

extern "C" void on_interrupt(int) {
  write_held_from_handler();
  if (!terminal_shows_interrupt()) {
    const ssize_t shown = ::write(1, "^C", 2);
    (void)shown;
  }
  remove_files_of_the_run();
  ::_exit(1);
}

// The run ends by the signal itself, as its sender (a shell, a service
// manager) expects: the default action is restored and the signal let in.
extern "C" void on_termination(int number) {
  write_held_from_handler();
  remove_files_of_the_run();
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::raise(number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + number);  // not reached
}

}  // namespace

namespace {

void install_handlers(bool interrupt_ends_by_signal) {
  for (int number : kEndingSignals) {
    struct sigaction action;
    // One ignored when the program started (trap '' INT, nohup, a script's
    // background job) stays ignored.
    if (::sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = number == SIGINT && !interrupt_ends_by_signal ? on_interrupt : on_termination;
    sigemptyset(&action.sa_mask);
    for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(number, &action, nullptr);
  }
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

void install_interrupt_handler() { install_handlers(false); }

void install_ending_signal_handler() { install_handlers(true); }

bool console_is_terminal() {
  const Console& c = the_console();
  return c.strings ? c.terminal : ::isatty(1) == 1;
}

std::string shown_from_file(std::string_view text) {
  std::string shown(text);
  if (!console_is_terminal()) return shown;
  for (char& c : shown)
    if ((unsigned char)c < 0x20 || (unsigned char)c == 0x7F) c = '?';
  return shown;
}

void use_string_console(std::string typed_lines, bool terminal) {
  Console& c = the_console();
  c = Console{};
  c.strings = true;
  c.terminal = terminal;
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
  close();
  FileUnit& f = the_file();
  f.name.assign(path);
  f.shown_name = f.name;
  f.connected = !path.empty();
}

void refuse_record() {
  const FileUnit& f = the_file();
  throw file_error(RecordError::out_of_range, f.records, f.last_field_end);
}

// ---------------------------------------------------------------------------
// What the output files (record/output_file.cc) share of the file unit's
// platform layer

int create_exclusive_file(const std::string& prefix, mode_t mode, std::string* path) {
  return create_exclusive(prefix, mode, path);
}

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int number : kEndingSignals) sigaddset(&ending, number);
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

std::size_t write_to_descriptor(int fd, std::string_view bytes) { return write_all(fd, bytes); }

}  // namespace torvisk
