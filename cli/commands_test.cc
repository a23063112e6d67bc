// The commands' own failures: results that cannot be written end the run with
// status 1 and say so on standard error with the system's reason, even when
// they go to standard output.
#include "cli/commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "cli/cli.h"

namespace torvisk::cli {
namespace {

const std::string kExamples = std::string(TORVISK_SOURCE_DIR) + "/examples/quasi-isotropic/";

// Standard output on /dev/full, a disk with no space left, until the test ends.
class FullStandardOutput {
 public:
  FullStandardOutput() : saved_(::dup(1)) {
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, 1);
    ::close(full);
  }
  ~FullStandardOutput() {
    ::dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST(Commands, WhatCannotBeWrittenToStandardOutputSaysWhy) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"torvisk", "materials"}, "torvisk: cannot write the material list: No space left on device\n"},
      {{"torvisk", "--help"}, "torvisk: cannot write the help: No space left on device\n"},
      {{"torvisk", "--version"}, "torvisk: cannot write the help: No space left on device\n"},
      {{"torvisk", "analyse", "--help"}, "torvisk: cannot write the help: No space left on device\n"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    int status;
    {
      FullStandardOutput full;
      status = run(int(c.args.size()), c.args.data());
    }
    EXPECT_EQ(status, kFailed) << c.args[1];
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
  }
}

TEST(Commands, ReportToAFullStandardOutputSaysWhy) {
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
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "torvisk: cannot write the report: No space left on device\n");
}

}  // namespace
}  // namespace torvisk::cli
