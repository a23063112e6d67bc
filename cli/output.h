// Where a command's results go: standard output, or a file replaced safely
// (record/'s OutputFile: a new file beside the target, put in place only when
// every byte and the close went through). Every command writes through one,
// so every "cannot write" message is the same and gives the system's reason.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace torvisk::cli {

class Output {
 public:
  /// `path` empty or "-": standard output, named in messages as `what`
  /// ("the results"); otherwise the file, named by its path. Nothing is
  /// opened yet.
  Output(std::string path, std::string what);
  ~Output();  // a file not finished is abandoned, its target left as it was
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  /// Begins the output (a file: its new file); false after the message.
  bool open();
  /// The stream to write to; bytes are held and written in large pieces.
  std::ostream& stream();
  /// Writes out what is held, as the filter does after each line; false
  /// after the message, once the output has failed.
  bool flush();
  /// Writes out the rest and puts the file in place (synced first when
  /// `sync`); false after the message.
  bool finish(bool sync = false);
  /// Leaves the target as it was.
  void abandon();

  bool is_file() const { return !path_.empty() && path_ != "-"; }

 private:
  bool failed(const std::string& reason);
  class Buffer;
  std::string path_, what_;
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
  bool complained_ = false;
};

/// The end every command with a plot shares: the results written out, the
/// plot drawn by `draw` when one was asked for (`plot` then open), then both
/// put in place, the results first. False after the message.
bool finish_with_plot(Output& results, Output& plot, bool plotting,
                      const std::function<void(std::ostream&)>& draw);

}  // namespace torvisk::cli
