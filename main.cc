#include "cli/cli.h"
#include "driver/program.h"

// No arguments: the question-and-answer session, unchanged. Else the command line.
int main(int argc, char** argv) {
  if (argc <= 1) return torvisk::run_session();
  return torvisk::cli::run(argc, argv);
}
