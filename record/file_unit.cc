// The file unit of the record layer: one file at a time, read record by
// record, or written as a whole and put in place safely at close: the records
// go to a new file beside the old one, which is renamed over it only when
// every byte, the sync (data files) and the close succeeded. A blank name is a
// temporary file of the program's own; standard output takes a report whole.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "record/record_io.h"
#include "record/record_io_internal.h"

namespace torvisk {
namespace detail {

volatile sig_atomic_t interrupt_fd = -1;
volatile sig_atomic_t interrupt_has_temporary = 0;
char interrupt_temporary[PATH_MAX];
volatile sig_atomic_t interrupt_has_unfinished = 0;
char interrupt_unfinished[PATH_MAX];

StringFiles& string_store() {
  static StringFiles store;
  return store;
}

namespace {

// What the written records first reserve: a 50-ply report takes some 40 KB.
constexpr std::size_t kFirstReserve = 1 << 16;

constexpr const char* kStringTemporary = "(temporary)";  // never a name typed in 12 columns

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

}  // namespace

int create_exclusive(const std::string& prefix, mode_t mode, std::string* path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *path = prefix + unpredictable_letters();
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void disconnect() {
  const EndingSignalsHeld quiet;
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

namespace {

RecordError not_connected() {
  RecordError error;
  error.kind = RecordError::not_connected;
  error.has_unit = false;
  error.chain = call_chain();
  return error;
}

}  // namespace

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
  if (f.no_temporary || f.standard_output)
    throw file_error(RecordError::open_failed, f.records + 1, 0);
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

namespace {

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

}  // namespace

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
    // A record ends at CR, LF or the end-of-file mark; one comparison per
    // byte (find_first_of would search its set of three for every byte).
    std::size_t stop = f.next;
    while (stop < f.ahead.size() && f.ahead[stop] != '\r' && f.ahead[stop] != '\n' &&
           f.ahead[stop] != '\x1A')
      ++stop;
    if (stop == f.ahead.size()) stop = std::string::npos;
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
  f.written.reserve(kFirstReserve);  // a report's pages without regrowing
  f.record_ends.clear();
  if (string_store().in_use || f.temporary || f.standard_output) return;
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
  const EndingSignalsHeld quiet;
  std::string path;
  const int fd = create_exclusive(folder + "." + base + ".", replaces_file ? 0600 : 0666, &path);
  if (fd < 0) throw refuse();
  if (replaces_file) ::fchmod(fd, old.st_mode & 07777);
  remember(interrupt_unfinished, interrupt_has_unfinished, path);
  f.unfinished = path;
  set_fd(f, fd);
}

// A record is kept; it goes out with the others at close, in one write.
void file_write_record(std::string_view record) {
  FileUnit& f = the_file();
  ++f.records;
  f.written += record;
  f.written += "\r\n";
  f.record_ends.push_back(f.written.size());
}

namespace {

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

// Puts the new file at the name. A report is exchanged with the old file,
// which is then removed: renaming over an existing file makes ext4 write the
// new one out at once (its auto_da_alloc safeguard), a wait a report, which a
// run can make again, need not pay. Where the name holds no file yet, or the
// file system cannot exchange, a rename does it; a data file, synced already,
// is always renamed. Either way the name holds a whole file, old or new.
bool put_in_place(const FileUnit& f) {
  if (f.contents == Contents::report) {
    if (::renameat2(AT_FDCWD, f.unfinished.c_str(), AT_FDCWD, f.name.c_str(), RENAME_EXCHANGE) ==
        0) {
      ::unlink(f.unfinished.c_str());  // the old file, now under the new one's name
      return true;
    }
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) return false;
  }
  return ::rename(f.unfinished.c_str(), f.name.c_str()) == 0;
}

}  // namespace

// At close: the records go out in one write, a data file is synced, and the
// new file is renamed over the old only when all of that and the close
// succeeded.
void finish_writing() {
  FileUnit& f = the_file();
  if (f.standard_output) {
    send_held_console();  // what the console showed before comes first
    const std::size_t written = write_all(1, f.written);
    if (written < f.written.size()) throw refused_at(written);
    return;
  }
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
  // The signals stay held from the first call that puts the file in place to
  // the last, so a run ended by one leaves the name holding a whole file.
  const EndingSignalsHeld quiet;
  if (!put_in_place(f)) throw refused_at(all);
  interrupt_has_unfinished = 0;
  f.unfinished.clear();
}

}  // namespace detail

using namespace detail;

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
  const EndingSignalsHeld quiet;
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

void open_standard_output() {
  close();
  FileUnit& f = the_file();
  f.name = f.shown_name = "STDOUT";
  f.standard_output = true;
  f.connected = true;
}

bool file_exists(std::string_view path) {
  if (string_store().in_use) return string_store().files.count(path) > 0;
  struct stat info;
  return ::stat(std::string(path).c_str(), &info) == 0;
}

void open_path(std::string_view path, Contents contents) {
  close();
  FileUnit& f = the_file();
  f.contents = contents;
  f.name.assign(path);
  f.shown_name = f.name;
  f.connected = !path.empty();
}

void refuse_record() {
  const FileUnit& f = the_file();
  throw file_error(RecordError::out_of_range, f.records, f.last_field_end);
}


}  // namespace torvisk
