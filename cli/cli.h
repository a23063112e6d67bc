// The command line: `torvisk analyse|report|materials|convert ...`.
#pragma once

namespace torvisk::cli {

/// Parses the arguments, runs the command; returns the exit status (2 for a
/// usage error, the command's own otherwise).
int run(int argc, const char* const* argv);

}  // namespace torvisk::cli
