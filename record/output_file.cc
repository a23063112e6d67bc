// Output files: files written outside the record statements, replaced as the
// file unit replaces its saves, with the same signal clean-up.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "record/record_io.h"
#include "record/record_io_internal.h"

namespace torvisk {

namespace {

// The new files being written, where a signal handler can find them: a
// command writes at most a few at once (results and a plot).
constexpr int kSlots = 4;
char unfinished_paths[kSlots][PATH_MAX];
volatile sig_atomic_t slot_in_use[kSlots];

int take_slot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int k = 0; k < kSlots; ++k) {
    if (slot_in_use[k]) continue;
    std::memcpy(unfinished_paths[k], path.c_str(), path.size() + 1);
    slot_in_use[k] = 1;
    return k;
  }
  return -1;
}

void free_slot(int k) {
  if (k >= 0) slot_in_use[k] = 0;
}

}  // namespace

void detail::remove_output_files() {
  for (int k = 0; k < kSlots; ++k)
    if (slot_in_use[k]) ::unlink(unfinished_paths[k]);
}

OutputFile::~OutputFile() { abandon(); }

std::string OutputFile::fail(int error) {
  abandon();
  return std::strerror(error);
}

std::string OutputFile::open(const std::string& path) {
  abandon();
  path_ = path;
  struct stat old;
  const bool exists = ::lstat(path.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return std::strerror(EISDIR);
  // The system's own names (/dev/stdout, /dev/fd/N of a process substitution,
  // /proc/self/fd/N) are written through, appending as a shell's >> does:
  // no one can plant a link there, and replacing one would take the name
  // from the whole system.
  const bool system_name = path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
  if (system_name && exists) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return "";
  }
  if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
    // A device or a pipe: written in place (opened without waiting for a
    // reader, so a pipe nobody reads is refused at once).
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return "";
  }
  const bool replaces_file = exists && S_ISREG(old.st_mode);
  if (replaces_file && ::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const detail::EndingSignalsHeld held;
  std::string made;
  const int fd = detail::create_exclusive(folder + "." + base + ".", replaces_file ? 0600 : 0666, &made);
  if (fd < 0) return std::strerror(errno);
  const int slot = take_slot(made);
  if (slot < 0) {  // a path the handlers could not remove is not used
    ::close(fd);
    ::unlink(made.c_str());
    return std::strerror(ENAMETOOLONG);
  }
  if (replaces_file) ::fchmod(fd, old.st_mode & 07777);
  fd_ = fd;
  slot_ = slot;
  unfinished_ = made;
  return "";
}

void OutputFile::open_standard_output() {
  abandon();
  path_.clear();
  fd_ = 1;
}

std::string OutputFile::write(std::string_view bytes) {
  if (fd_ < 0) return std::strerror(EBADF);
  errno = 0;
  if (detail::write_all(fd_, bytes) < bytes.size()) return fail(errno ? errno : EIO);
  return "";
}

std::string OutputFile::finish(bool sync) {
  if (fd_ < 0) return std::strerror(EBADF);
  if (sync && !unfinished_.empty() && ::fsync(fd_) != 0) return fail(errno);
  if (fd_ == 1) {
    fd_ = -1;
    return "";
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(errno);
  if (unfinished_.empty()) return "";
  const detail::EndingSignalsHeld held;
  if (::rename(unfinished_.c_str(), path_.c_str()) != 0) return fail(errno);
  free_slot(slot_);
  slot_ = -1;
  unfinished_.clear();
  return "";
}

void OutputFile::abandon() {
  const detail::EndingSignalsHeld held;
  if (fd_ > 1) ::close(fd_);
  fd_ = -1;
  if (!unfinished_.empty()) ::unlink(unfinished_.c_str());
  unfinished_.clear();
  free_slot(slot_);
  slot_ = -1;
}

}  // namespace torvisk
