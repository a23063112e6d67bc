// The console of the record layer: raw byte input and output on the process's
// descriptors, the typed lines of standard input, first-character line
// control, output held back while standard output is not a terminal, the box
// bytes of the report headings on a UTF-8 terminal, and the page pause.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "record/record_io.h"
#include "record/record_io_internal.h"

namespace torvisk {
namespace detail {

HeldConsole held_console;

namespace {

// How much is asked of a descriptor at a time.
constexpr std::size_t kChunk = 65536;

// Waits until the descriptor is ready: a "try again" (EAGAIN) from a
// non-blocking descriptor is no failure, only a wait.
void wait_for(int fd, short events) {
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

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

void keep_columns(std::string* record, std::string_view text, std::size_t from, std::size_t to) {
  const std::size_t room = kRecordColumns + 1 - std::min(record->size(), kRecordColumns + 1);
  record->append(text.substr(from, std::min(to - from, room)));
}

namespace {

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
      if (!c.strings && !c.input_ended && held_console.length > 0 && !input_ready())
        send_held_console();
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

// Adds the statement's bytes to the held output, when they fit beside it.
bool hold(std::string_view bytes, long record, int position) {
  HeldConsole& held = held_console;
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

}  // namespace

void send_held_console() {
  HeldConsole& held = held_console;
  if (held.length == 0) return;
  std::size_t sent = 0;
  bool refused = false;
  {
    const EndingSignalsHeld quiet;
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

std::string console_record() {
  Console& c = the_console();
  std::string line;
  if (!next_line(&line))
    throw error_on(RecordError::end_of_file, "STDIN", true, c.lines_read + 1, 0);
  ++c.lines_read;
  return line;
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

void show_record(std::string_view record) {
  Console& c = the_console();
  if (record.empty()) {
    c.pending += "\r\n";  // an empty record ends with its own line advance
  } else {
    c.pending += line_advance(record[0]);
    c.pending.append(record.substr(1));
  }
  c.line_advanced = false;
  ++c.records_written;
  c.last_length = int(record.size());
}

}  // namespace detail

using namespace detail;

void pause() {
  Console& c = the_console();
  if (!c.line_advanced) c.pending += "\r\n";
  c.pending += "\n\rPress Enter to Continue.";
  flush_console();
  send_held_console();
  c.line_advanced = true;
  console_record();  // whatever is typed before Enter is ignored
}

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

}  // namespace torvisk
