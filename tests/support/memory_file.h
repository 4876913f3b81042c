// A text file held in memory, for tests of code that reads through
// textops::SequentialFile: it can change between two passes over it, and
// reading can fail part-way.
#ifndef TESTS_SUPPORT_MEMORY_FILE_H_
#define TESTS_SUPPORT_MEMORY_FILE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "textops/files.h"

namespace testing_support {

class MemoryFile final : public textops::SequentialFile {
 public:
  // A file that holds `bytes` on every pass.
  explicit MemoryFile(std::string bytes) : bytes_(bytes), later_bytes_(std::move(bytes)) {}

  // A file that holds `bytes` on the first pass and `later_bytes` from the
  // first Rewind() on.
  MemoryFile(std::string bytes, std::string later_bytes)
      : bytes_(std::move(bytes)), later_bytes_(std::move(later_bytes)) {}

  // Makes reads fail once `size` bytes of the pass `pass` (0 or 1) were read.
  void FailAfter(int pass, size_t size) {
    failing_pass_ = pass;
    fail_after_ = size;
  }

  // Calls `on_read` at the start of every Read().
  void OnRead(std::function<void()> on_read) { on_read_ = std::move(on_read); }

  std::optional<size_t> Read(char* buffer, size_t size) override {
    if (on_read_) on_read_();
    if (pass_ == failing_pass_ && at_ + size > fail_after_) return std::nullopt;
    const std::string& bytes = pass_ == 0 ? bytes_ : later_bytes_;
    const size_t got = std::min(size, bytes.size() - std::min(at_, bytes.size()));
    if (got > 0) std::memcpy(buffer, bytes.data() + at_, got);
    at_ += got;
    return got;
  }

  bool Rewind() override {
    ++pass_;
    at_ = 0;
    return true;
  }

  uint64_t Size() override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::string later_bytes_;
  int pass_ = 0;
  size_t at_ = 0;
  int failing_pass_ = -1;
  size_t fail_after_ = std::numeric_limits<size_t>::max();
  std::function<void()> on_read_;
};

}  // namespace testing_support

#endif  // TESTS_SUPPORT_MEMORY_FILE_H_
