#include "cli/output.h"

#include <streambuf>

#include "cli/commands.h"
#include "record/record_io.h"

namespace torvisk::cli {

// Holds what is written and hands it to the output file in pieces; the
// first refusal is kept and everything after it dropped.
class Output::Buffer : public std::streambuf {
 public:
  OutputFile& file() { return file_; }
  const std::string& reason() const { return reason_; }
  void fail(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
    held_.clear();
  }
  bool send() {
    if (!reason_.empty()) return false;
    if (held_.empty()) return true;
    const std::string refused = file_.write(held_);
    held_.clear();
    if (!refused.empty()) fail(refused);
    return reason_.empty();
  }

 protected:
  int_type overflow(int_type c) override {
    if (!reason_.empty()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) held_.push_back(traits_type::to_char_type(c));
    if (held_.size() >= kPiece && !send()) return traits_type::eof();
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (!reason_.empty()) return 0;
    held_.append(bytes, std::size_t(count));
    if (held_.size() >= kPiece && !send()) return 0;
    return count;
  }
  int sync() override { return send() ? 0 : -1; }

 private:
  static constexpr std::size_t kPiece = 1 << 16;
  OutputFile file_;
  std::string held_;
  std::string reason_;
};

Output::Output(std::string path, std::string what)
    : path_(std::move(path)), what_(std::move(what)), buffer_(std::make_unique<Buffer>()),
      stream_(buffer_.get()) {}

Output::~Output() { abandon(); }

bool Output::failed(const std::string& reason) {
  buffer_->fail(reason);
  buffer_->file().abandon();
  stream_.setstate(std::ios::badbit);
  if (!complained_) complain("torvisk: cannot write " + (is_file() ? path_ : what_) + ": " + reason);
  complained_ = true;
  return false;
}

bool Output::open() {
  if (!is_file()) {
    buffer_->file().open_standard_output();
    return true;
  }
  const std::string refused = buffer_->file().open(path_);
  return refused.empty() || failed(refused);
}

std::ostream& Output::stream() { return stream_; }

bool Output::flush() {
  if (!buffer_->reason().empty()) return failed(buffer_->reason());
  if (!buffer_->send()) return failed(buffer_->reason());
  return true;
}

bool Output::finish(bool sync) {
  if (!flush()) return false;
  const std::string refused = buffer_->file().finish(sync);
  return refused.empty() || failed(refused);
}

void Output::abandon() { buffer_->file().abandon(); }

bool finish_with_plot(Output& results, Output& plot, bool plotting,
                      const std::function<void(std::ostream&)>& draw) {
  if (!results.flush()) return false;
  if (plotting) {
    draw(plot.stream());
    if (!plot.flush()) return false;
  }
  if (!results.finish()) return false;
  return !plotting || plot.finish();
}

}  // namespace torvisk::cli
