// The commands' own failures: results that cannot be written end the run with
// status 1 and say so on standard error, even when they go to standard output.
#include "cli/commands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace torvisk::cli {
namespace {

const std::string kExamples = std::string(TORVISK_SOURCE_DIR) + "/examples/quasi-isotropic/";

// Standard output as a full disk, for the stream and for the descriptor the
// record layer writes to: every write fails, until the test ends.
class FullStandardOutput {
 public:
  FullStandardOutput() : saved_(std::cout.rdbuf(&full_)) {
    std::fflush(stdout);
    saved_fd_ = ::dup(1);
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, 1);
    ::close(full);
  }
  ~FullStandardOutput() {
    std::cout.rdbuf(saved_);
    std::cout.clear();
    ::dup2(saved_fd_, 1);
    ::close(saved_fd_);
  }

 private:
  struct Full : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
  } full_;
  std::streambuf* saved_;
  int saved_fd_;
};

TEST(Commands, LibraryThatCannotBeWrittenSaysSo) {
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(materials({}, out), kFailed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "torvisk: cannot write the material list\n");
}

TEST(Commands, ReportToAFullStandardOutputSaysSo) {
  ReportOptions o;
  o.laminate = kExamples + "quasi.lam";
  o.loading = kExamples + "quasi.lod";
  ::testing::internal::CaptureStderr();
  int status;
  {
    FullStandardOutput full;
    status = report(o);
  }
  EXPECT_EQ(status, kFailed);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "torvisk: cannot write the report\n");
}

}  // namespace
}  // namespace torvisk::cli
