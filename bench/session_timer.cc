// Times whole runs of a program for bench/session: each run is started with its
// answers piped in and its console sent to /dev/null, from a given folder, and
// timed from just before fork to the return of wait4 (which also gives the
// run's peak resident memory).
//
//   session_timer pairs N DIR ANSWERS PROGRAM TRIVIAL   N interleaved pairs
//   session_timer runs N DIR ANSWERS PROGRAM            N runs of one program
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Run {
  double seconds;
  long peak_kib;
};

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "session_timer: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One run of `program` in `dir`, its standard input a pipe carrying `answers`.
Run run_once(const std::string& dir, const std::string& answers, const std::string& program) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) fail("pipe");
  const double start = now();
  const pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    dup2(pipe_ends[0], 0);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[0]);
  // A long answer list fills the pipe; the child reads it while we write.
  for (std::size_t at = 0; at < answers.size();) {
    const ssize_t n = write(pipe_ends[1], answers.data() + at, answers.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;  // the run ended before reading every answer
    at += std::size_t(n);
  }
  close(pipe_ends[1]);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) fail("wait4");
  const double seconds = now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "session_timer: %s ended with status %d\n", program.c_str(), status);
    std::exit(2);
  }
  return {seconds, usage.ru_maxrss};
}

// The value below which a fraction q of the sorted values lies.
double quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double at = q * double(v.size() - 1);
  const std::size_t lo = std::size_t(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

std::string slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: session_timer pairs|runs N DIR ANSWERS PROGRAM [TRIVIAL]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const int n = std::atoi(argv[2]);
  const std::string dir = argv[3], answers = slurp(argv[4]), program = argv[5];
  if (mode == "pairs" && argc == 7) {
    const std::string trivial = argv[6];
    std::vector<double> ratios, session, start_only;
    long peak = 0;
    run_once(dir, answers, program);  // warm the page cache and the files
    run_once(dir, "", trivial);
    for (int k = 0; k < n; ++k) {
      // Alternate which goes first, so neither always runs on a warmer machine.
      Run s, t;
      if (k % 2 == 0) {
        s = run_once(dir, answers, program);
        t = run_once(dir, "", trivial);
      } else {
        t = run_once(dir, "", trivial);
        s = run_once(dir, answers, program);
      }
      ratios.push_back(s.seconds / t.seconds);
      session.push_back(s.seconds);
      start_only.push_back(t.seconds);
      peak = std::max(peak, s.peak_kib);
    }
    std::printf(
        "session %.3f ms, trivial program %.3f ms (medians of %d interleaved pairs); "
        "ratio median %.2f, quartiles %.2f..%.2f, range %.2f..%.2f; peak RSS %.2f MiB\n",
        quantile(session, 0.5) * 1e3, quantile(start_only, 0.5) * 1e3, n, quantile(ratios, 0.5),
        quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(ratios, 0.0),
        quantile(ratios, 1.0), double(peak) / 1024.0);
    return 0;
  }
  if (mode == "runs" && argc == 6) {
    std::vector<double> times;
    long peak = 0;
    run_once(dir, answers, program);
    for (int k = 0; k < n; ++k) {
      const Run r = run_once(dir, answers, program);
      times.push_back(r.seconds);
      peak = std::max(peak, r.peak_kib);
    }
    // Median seconds and peak KiB, for the script to combine.
    std::printf("%.9f %ld\n", quantile(times, 0.5), peak);
    return 0;
  }
  std::fprintf(stderr, "session_timer: bad arguments\n");
  return 2;
}
