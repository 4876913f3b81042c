// The local file system with reading held back: a file opened through it is
// read only as far as the test lets it, so that a test can look at a window
// while a job is part-way through its input.
#ifndef TESTS_SUPPORT_SLOW_FILES_H_
#define TESTS_SUPPORT_SLOW_FILES_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textops/files.h"

namespace testing_support {

class SlowFiles final : public textops::FileSystem {
 public:
  // Lets the readers go on until the files opened here have given at least
  // `bytes` bytes in all (over every file and pass), and returns true once a
  // reader then asks for more. False when that has not happened within a
  // generous deadline (the job ended, or hangs).
  bool ReadUpTo(uint64_t bytes) {
    LetUpTo(bytes);
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [this] { return read_ >= allowed_ && waiting_; });
  }

  // Lets the readers go on until the files have given at least `bytes`
  // bytes in all, and returns at once.
  void LetUpTo(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    allowed_ = bytes;
    changed_.notify_all();
  }

  // Lets every read through from now on.
  void LetAll() {
    std::lock_guard lock(mutex_);
    allowed_ = std::numeric_limits<uint64_t>::max();
    changed_.notify_all();
  }

  // The next read that the test lets through runs out of memory (throws
  // std::bad_alloc) instead.
  void RunOutOfMemoryInNextRead() {
    std::lock_guard lock(mutex_);
    out_of_memory_ = true;
  }

  std::unique_ptr<textops::SequentialFile> OpenSequentialFile(std::string_view path) override {
    std::unique_ptr<textops::SequentialFile> file = textops::OpenSequentialFile(path);
    if (file == nullptr) return nullptr;
    return std::make_unique<HeldBackFile>(*this, std::move(file));
  }
  std::unique_ptr<textops::FileReplacement> CreateFileReplacement(std::string_view path) override {
    return textops::CreateFileReplacement(path);
  }
  bool FileExists(std::string_view path) override { return textops::FileExists(path); }
  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override {
    return textops::ListFiles(folder);
  }
  textops::MoveResult MoveToNewName(std::string_view from, std::string_view to) override {
    return textops::MoveToNewName(from, to);
  }
  std::optional<std::string> CreateTemporaryFolder(std::string_view folder) override {
    return textops::CreateTemporaryFolder(folder);
  }
  bool RemoveFolderWithFiles(std::string_view folder) override {
    return textops::RemoveFolderWithFiles(folder);
  }

 private:
  // Long enough for any loaded machine; it only keeps a broken test from
  // hanging.
  static constexpr std::chrono::seconds kDeadline{30};

  class HeldBackFile final : public textops::SequentialFile {
   public:
    HeldBackFile(SlowFiles& files, std::unique_ptr<textops::SequentialFile> file)
        : files_(files), file_(std::move(file)) {}
    std::optional<size_t> Read(char* buffer, size_t size) override {
      if (!files_.AwaitLeave()) return std::nullopt;
      const std::optional<size_t> got = file_->Read(buffer, size);
      files_.Count(got.value_or(0));
      return got;
    }
    bool Rewind() override { return file_->Rewind(); }
    uint64_t Size() override { return file_->Size(); }

   private:
    SlowFiles& files_;
    std::unique_ptr<textops::SequentialFile> file_;
  };

  // Waits until a read may go on; false when the deadline passed first.
  bool AwaitLeave() {
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.notify_all();
    const bool leave = changed_.wait_for(lock, kDeadline, [this] { return read_ < allowed_; });
    waiting_ = false;
    if (leave && out_of_memory_) {
      out_of_memory_ = false;
      throw std::bad_alloc();
    }
    return leave;
  }

  void Count(size_t bytes) {
    std::lock_guard lock(mutex_);
    read_ += bytes;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t allowed_ = 0;
  uint64_t read_ = 0;
  bool waiting_ = false;
  bool out_of_memory_ = false;
};

}  // namespace testing_support

#endif  // TESTS_SUPPORT_SLOW_FILES_H_
