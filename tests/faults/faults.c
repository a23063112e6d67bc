/* A fault injector for the reliability tests, preloaded into the real
 * program (LD_PRELOAD): it makes the system calls on chosen files fail as a
 * full disk, a failing device or an interrupted call would, so that what the
 * program does about each can be seen from outside.
 *
 * A descriptor is chosen by the last component of the path it is open on
 * (as /proc/self/fd shows it, so a file renamed while open is seen under its
 * new name), matched against TORVISK_FAULT_FILE (a shell pattern, default *).
 * Faults, each off unless its variable is set:
 *
 *   TORVISK_FAULT_WRITE=N:ERR   the Nth write to a chosen descriptor fails
 *   TORVISK_FAULT_WRITE=N+:ERR  ... and every later one too
 *   TORVISK_FAULT_SPACE=BYTES   the chosen files together hold at most BYTES:
 *                               the write that reaches the limit is cut short,
 *                               the next one fails with ENOSPC (a disk filling)
 *   TORVISK_FAULT_READ=N:ERR    the Nth read of a chosen descriptor fails
 *   TORVISK_FAULT_CLOSE=ERR     close of a chosen descriptor closes it, then
 *                               reports ERR (as NFS reports a late write error)
 *   TORVISK_FAULT_FSYNC=ERR     fsync and fdatasync of a chosen descriptor fail
 *   TORVISK_FAULT_RENAME=ERR    a rename onto a chosen name fails, nothing moved
 *   TORVISK_FAULT_EXCHANGE=ERR  renameat2 onto a chosen name fails, nothing moved
 *                               (EINVAL: a file system that cannot exchange)
 *   TORVISK_FAULT_UNLINK=ERR    unlink of a chosen name fails, nothing removed
 *   TORVISK_FAULT_CREATE=ERR    an open that may create a chosen name (O_CREAT)
 *                               fails, nothing created (an unusable folder)
 *   TORVISK_FAULT_LOG=PATH      one line per injected fault is appended there
 *
 * ERR is an errno name (ENOSPC, EIO, EDQUOT, EFBIG, EAGAIN, EINTR, EROFS,
 * EACCES, EXDEV) or a number, or a signal name (SIGTERM, SIGHUP, SIGQUIT,
 * SIGINT, SIGKILL, SIGSTOP): the process sends itself that signal instead of making
 * the call, to interrupt the program at that exact point.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

struct fault {
  long nth;       /* 0: off */
  int from_on;    /* every call from the nth on */
  int error;      /* errno to report, or 0 when a signal is sent */
  int signal;     /* signal to send instead of the call, or 0 */
  long calls;     /* chosen calls seen so far */
};

static struct fault write_fault, read_fault, close_fault, fsync_fault, rename_fault, create_fault,
    exchange_fault, unlink_fault;
static long space_left = -1; /* -1: unlimited */
static int disk_full;
static int configured;

static const struct {
  const char* name;
  int value;
} errno_names[] = {
    {"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},
    {"EAGAIN", EAGAIN}, {"EINTR", EINTR},   {"EROFS", EROFS},   {"EACCES", EACCES},
    {"EXDEV", EXDEV},   {"EPERM", EPERM},   {"EBADF", EBADF},   {"EINVAL", EINVAL},
    {"ENOSYS", ENOSYS},
};
static const struct {
  const char* name;
  int value;
} signal_names[] = {
    {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT},
    {"SIGINT", SIGINT},   {"SIGKILL", SIGKILL}, {"SIGXFSZ", SIGXFSZ}, {"SIGSTOP", SIGSTOP},
};

static void parse_outcome(const char* text, struct fault* f) {
  size_t k;
  for (k = 0; k < sizeof errno_names / sizeof errno_names[0]; ++k)
    if (strcmp(text, errno_names[k].name) == 0) {
      f->error = errno_names[k].value;
      return;
    }
  for (k = 0; k < sizeof signal_names / sizeof signal_names[0]; ++k)
    if (strcmp(text, signal_names[k].name) == 0) {
      f->signal = signal_names[k].value;
      return;
    }
  f->error = atoi(text);
  if (f->error <= 0) {
    fprintf(stderr, "faults: unknown outcome %s\n", text);
    abort();
  }
}

/* "N:ERR", "N+:ERR", or for the faults without a count "ERR" (every call). */
static void parse_fault(const char* variable, struct fault* f, int counted) {
  const char* value = getenv(variable);
  if (!value || !*value) return;
  if (!counted) {
    f->nth = 1;
    f->from_on = 1;
    parse_outcome(value, f);
    return;
  }
  char* end;
  f->nth = strtol(value, &end, 10);
  if (*end == '+') {
    f->from_on = 1;
    ++end;
  }
  if (f->nth <= 0 || *end != ':') {
    fprintf(stderr, "faults: %s=%s is not N:ERR or N+:ERR\n", variable, value);
    abort();
  }
  parse_outcome(end + 1, f);
}

static void configure(void) {
  if (configured) return;
  configured = 1;
  parse_fault("TORVISK_FAULT_WRITE", &write_fault, 1);
  parse_fault("TORVISK_FAULT_READ", &read_fault, 1);
  parse_fault("TORVISK_FAULT_CLOSE", &close_fault, 0);
  parse_fault("TORVISK_FAULT_FSYNC", &fsync_fault, 0);
  parse_fault("TORVISK_FAULT_RENAME", &rename_fault, 0);
  parse_fault("TORVISK_FAULT_CREATE", &create_fault, 0);
  parse_fault("TORVISK_FAULT_EXCHANGE", &exchange_fault, 0);
  parse_fault("TORVISK_FAULT_UNLINK", &unlink_fault, 0);
  const char* space = getenv("TORVISK_FAULT_SPACE");
  if (space && *space) space_left = atol(space);
}

static void *next_call(const char* name) {
  void* call = dlsym(RTLD_NEXT, name);
  if (!call) abort();
  return call;
}

static int name_is_chosen(const char* path) {
  const char* pattern = getenv("TORVISK_FAULT_FILE");
  const char* slash = strrchr(path, '/');
  const char* last = slash && slash[1] ? slash + 1 : path;
  return fnmatch(pattern && *pattern ? pattern : "*", last, 0) == 0;
}

static int fd_is_chosen(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n < 0) return 0;
  path[n] = '\0';
  return name_is_chosen(path);
}

static void note(const char* call, const char* what) {
  const char* log = getenv("TORVISK_FAULT_LOG");
  if (!log || !*log) return;
  /* The library's own calls, not the faulty ones above. */
  static int (*real_open)(const char*, int, ...);
  static ssize_t (*real_write)(int, const void*, size_t);
  static int (*real_close)(int);
  if (!real_open) *(void**)&real_open = next_call("open");
  if (!real_write) *(void**)&real_write = next_call("write");
  if (!real_close) *(void**)&real_close = next_call("close");
  const int fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  char line[256];
  const int length = snprintf(line, sizeof line, "%s %s\n", call, what);
  const ssize_t written = real_write(fd, line, (size_t)length);
  (void)written;
  real_close(fd);
}

/* Whether this chosen call is the faulty one; sends the signal if that is
 * the outcome, else sets errno. */
static int strikes(struct fault* f, const char* call) {
  if (!f->nth) return 0;
  ++f->calls;
  if (f->calls < f->nth || (f->calls > f->nth && !f->from_on)) return 0;
  if (f->signal) {
    note(call, strsignal(f->signal));
    raise(f->signal);
    return 0; /* a signal that returns (ignored, handled) lets the call go on */
  }
  note(call, strerror(f->error));
  errno = f->error;
  return 1;
}

ssize_t write(int fd, const void* bytes, size_t count) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) *(void**)&real = next_call("write");
  configure();
  if ((write_fault.nth || space_left >= 0) && fd_is_chosen(fd)) {
    if (strikes(&write_fault, "write")) return -1;
    if (space_left >= 0) {
      if (disk_full || (space_left == 0 && count > 0)) {
        note("write", "disk full");
        errno = ENOSPC;
        return -1;
      }
      if ((long)count >= space_left) {
        count = (size_t)space_left;
        disk_full = 1;
      }
      const ssize_t written = real(fd, bytes, count);
      if (written > 0) space_left -= written;
      return written;
    }
  }
  return real(fd, bytes, count);
}

ssize_t read(int fd, void* bytes, size_t count) {
  static ssize_t (*real)(int, void*, size_t);
  if (!real) *(void**)&real = next_call("read");
  configure();
  if (read_fault.nth && fd_is_chosen(fd) && strikes(&read_fault, "read")) return -1;
  return real(fd, bytes, count);
}

int close(int fd) {
  static int (*real)(int);
  if (!real) *(void**)&real = next_call("close");
  configure();
  if (close_fault.nth && fd_is_chosen(fd)) {
    const int closed = real(fd);
    if (strikes(&close_fault, "close")) return -1;
    return closed;
  }
  return real(fd);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) *(void**)&real = next_call("fsync");
  configure();
  if (fsync_fault.nth && fd_is_chosen(fd) && strikes(&fsync_fault, "fsync")) return -1;
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) *(void**)&real = next_call("fdatasync");
  configure();
  if (fsync_fault.nth && fd_is_chosen(fd) && strikes(&fsync_fault, "fdatasync")) return -1;
  return real(fd);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*);
  if (!real) *(void**)&real = next_call("rename");
  configure();
  if (rename_fault.nth && name_is_chosen(to) && strikes(&rename_fault, "rename")) return -1;
  return real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static int (*real)(int, const char*, int, const char*);
  if (!real) *(void**)&real = next_call("renameat");
  configure();
  if (rename_fault.nth && name_is_chosen(to) && strikes(&rename_fault, "renameat")) return -1;
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static int (*real)(int, const char*, int, const char*, unsigned);
  if (!real) *(void**)&real = next_call("renameat2");
  configure();
  if (exchange_fault.nth && name_is_chosen(to) && strikes(&exchange_fault, "renameat2")) return -1;
  return real(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) {
  static int (*real)(const char*);
  if (!real) *(void**)&real = next_call("unlink");
  configure();
  if (unlink_fault.nth && name_is_chosen(path) && strikes(&unlink_fault, "unlink")) return -1;
  return real(path);
}

/* The mode argument is there only with O_CREAT (or O_TMPFILE). */
#define OPEN_MODE(flags, mode)                            \
  do {                                                    \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                \
      va_list rest;                                       \
      va_start(rest, flags);                              \
      mode = (mode_t)va_arg(rest, int);                   \
      va_end(rest);                                       \
    }                                                     \
  } while (0)

static int refuses_creation(const char* path, int flags, const char* call) {
  configure();
  return create_fault.nth && (flags & O_CREAT) && name_is_chosen(path) &&
         strikes(&create_fault, call);
}

int open(const char* path, int flags, ...) {
  static int (*real)(const char*, int, ...);
  if (!real) *(void**)&real = next_call("open");
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (refuses_creation(path, flags, "open")) return -1;
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  static int (*real)(const char*, int, ...);
  if (!real) *(void**)&real = next_call("open64");
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (refuses_creation(path, flags, "open64")) return -1;
  return real(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  static int (*real)(int, const char*, int, ...);
  if (!real) *(void**)&real = next_call("openat");
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (refuses_creation(path, flags, "openat")) return -1;
  return real(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  static int (*real)(int, const char*, int, ...);
  if (!real) *(void**)&real = next_call("openat64");
  mode_t mode = 0;
  OPEN_MODE(flags, mode);
  if (refuses_creation(path, flags, "openat64")) return -1;
  return real(dir, path, flags, mode);
}
