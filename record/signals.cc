// The signals that end a run: each writes out the console output held back
// and removes the files of the run (the temporary file, an unfinished save)
// before the run ends. The handlers make only async-signal-safe calls.
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "record/record_io.h"
#include "record/record_io_internal.h"

namespace torvisk {
namespace detail {

EndingSignalsHeld::EndingSignalsHeld() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int number : kEndingSignals) sigaddset(&ending, number);
  sigprocmask(SIG_BLOCK, &ending, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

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
  const std::size_t length = std::size_t(held_console.length);
  std::atomic_signal_fence(std::memory_order_acquire);
  write_all(1, std::string_view(held_console.bytes, length));  // write and poll only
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

}  // namespace detail

void install_interrupt_handler() { detail::install_handlers(false); }

void install_ending_signal_handler() { detail::install_handlers(true); }

}  // namespace torvisk
