/*
 * Wraps another file system, passes each call on to it, and counts the calls of each kind under
 * one mutex so that the call chosen by FailCall can be made to fail. Reader and Replacement wrap
 * the files that the inner system opens and report their own reads, appends, flushes and commits
 * through the same CountCall, so one numbering runs across every open file. A failed call records
 * its path for FailedPath. Flushes can also be held back until a stop is requested on the token
 * given to HoldFlushesUntil.
 */
#include "support/faulty_file_system.h"

#include <condition_variable>
#include <cstring>

namespace testing_support {

// Gives "?" for a value outside the enumerators, such as one cast from an int.
const char* FileCallName(FileCall call) {
  switch (call) {
    case FileCall::kOpen:
      return "open";
    case FileCall::kCreate:
      return "create";
    case FileCall::kRead:
      return "read";
    case FileCall::kAppend:
      return "append";
    case FileCall::kFlush:
      return "flush";
    case FileCall::kCommit:
      return "commit";
    case FileCall::kList:
      return "list";
    case FileCall::kMakeFolder:
      return "make folder";
    case FileCall::kMove:
      return "move";
  }
  return "?";
}

class FaultyFileSystem::Reader final : public textops::SequentialFile {
 public:
  Reader(FaultyFileSystem& faults, std::unique_ptr<textops::SequentialFile> file, std::string path)
      : faults_(faults), file_(std::move(file)), path_(std::move(path)) {}

  // The call is counted before it is passed on, so a failing read never reaches the wrapped file.
  // The '?' fill means a caller that still uses the buffer sees bytes that are not the file's.
  std::optional<size_t> Read(char* buffer, size_t size) override {
    if (faults_.CountCall(FileCall::kRead, path_)) {
      std::memset(buffer, '?', size);
      return std::nullopt;
    }
    return file_->Read(buffer, size);
  }

  // Counts as a kRead call. On the failing one the && short-circuits, so the wrapped file is not
  // rewound.
  bool Rewind() override { return !faults_.CountCall(FileCall::kRead, path_) && file_->Rewind(); }

  uint64_t Size() override { return file_->Size(); }

 private:
  FaultyFileSystem& faults_;
  const std::unique_ptr<textops::SequentialFile> file_;
  const std::string path_;
};

class FaultyFileSystem::Replacement final : public textops::FileReplacement {
 public:
  Replacement(FaultyFileSystem& faults, std::unique_ptr<textops::FileReplacement> file,
              std::string path)
      : faults_(faults), file_(std::move(file)), path_(std::move(path)) {}

  // On the failing call only the first half reaches the wrapped replacement: for 10 bytes, the
  // first 5 are passed on. failed_ then stays set, so this and every later Append return false
  // without passing anything on, though each is still counted.
  bool Append(std::string_view bytes) override {
    if (faults_.CountCall(FileCall::kAppend, path_)) {
      file_->Append(bytes.substr(0, bytes.size() / 2));
      failed_ = true;
    }
    return !failed_ && file_->Append(bytes);
  }

  bool Flush() override {
    // Only the first Flush is counted and held. Later calls, including the one inside Commit, just
    // report failed_, so a Commit after an explicit Flush adds no second kFlush count.
    if (flushed_) return !failed_;
    flushed_ = true;
    const bool fails = faults_.CountCall(FileCall::kFlush, path_);
    // Waits even on the failing flush, and only after CountCall has let go of the mutex. A held
    // flush therefore never blocks other calls from being counted.
    faults_.WaitWhileFlushesAreHeld();
    if (fails) failed_ = true;
    return !failed_ && file_->Flush();
  }

  bool Commit() override {
    // kCommit is counted only when Flush succeeded, because || short-circuits. A failed flush
    // leaves the commit count unchanged and leaves the target untouched.
    if (!Flush() || faults_.CountCall(FileCall::kCommit, path_)) failed_ = true;
    return !failed_ && file_->Commit();
  }

 private:
  FaultyFileSystem& faults_;
  const std::unique_ptr<textops::FileReplacement> file_;
  const std::string path_;
  bool flushed_ = false;
  bool failed_ = false;
};

// Replaces any earlier choice. The index is compared with the running count of that kind, so an
// index below Calls(call) never fires.
void FaultyFileSystem::FailCall(FileCall call, int index) {
  const std::lock_guard lock(mutex_);
  failing_call_ = call;
  failing_index_ = index;
}

void FaultyFileSystem::HoldFlushesUntil(std::stop_token release) {
  const std::lock_guard lock(mutex_);
  flushes_held_until_ = std::move(release);
}

// The token is copied under the lock and waited on outside it, so HoldFlushesUntil and CountCall
// can run during the wait. A default token has stop_possible() false and holds nothing.
void FaultyFileSystem::WaitWhileFlushesAreHeld() {
  std::stop_token release;
  {
    const std::lock_guard lock(mutex_);
    release = flushes_held_until_;
  }
  if (!release.stop_possible()) return;
  // The flag changes under the waiter's mutex, so that a stop requested just
  // before the wait still ends it.
  std::mutex released_mutex;
  std::condition_variable released_changed;
  bool released = false;
  // A stop_callback runs at once when the stop was already requested, so a release given before
  // this point still ends the wait.
  const std::stop_callback on_release(release, [&] {
    {
      const std::lock_guard lock(released_mutex);
      released = true;
    }
    released_changed.notify_all();
  });
  std::unique_lock lock(released_mutex);
  released_changed.wait(lock, [&] { return released; });
}

int FaultyFileSystem::Calls(FileCall call) const {
  const std::lock_guard lock(mutex_);
  return calls_[static_cast<size_t>(call)];
}

std::optional<std::string> FaultyFileSystem::FailedPath() const {
  const std::lock_guard lock(mutex_);
  return failed_path_;
}

bool FaultyFileSystem::CountCall(FileCall call, std::string_view path) {
  const std::lock_guard lock(mutex_);
  // The index is the count before this call, so the third read has index 2. failing_call_ is
  // nullopt until FailCall and then compares unequal to every kind.
  const int index = calls_[static_cast<size_t>(call)]++;
  if (call != failing_call_ || index != failing_index_) return false;
  failed_path_ = std::string(path);
  return true;
}

std::unique_ptr<textops::SequentialFile> FaultyFileSystem::OpenSequentialFile(
    std::string_view path) {
  // A failing open returns null without touching the wrapped system.
  if (CountCall(FileCall::kOpen, path)) return nullptr;
  std::unique_ptr<textops::SequentialFile> file = files_.OpenSequentialFile(path);
  if (!file) return nullptr;
  // The path is kept so that a later failing read records it.
  return std::make_unique<Reader>(*this, std::move(file), std::string(path));
}

std::unique_ptr<textops::FileReplacement> FaultyFileSystem::CreateFileReplacement(
    std::string_view path) {
  if (CountCall(FileCall::kCreate, path)) return nullptr;
  std::unique_ptr<textops::FileReplacement> file = files_.CreateFileReplacement(path);
  if (!file) return nullptr;
  return std::make_unique<Replacement>(*this, std::move(file), std::string(path));
}

// Not counted, so FailCall can never make this fail; the same holds for RemoveFolderWithFiles.
bool FaultyFileSystem::FileExists(std::string_view path) { return files_.FileExists(path); }

std::optional<std::vector<std::string>> FaultyFileSystem::ListFiles(std::string_view folder) {
  if (CountCall(FileCall::kList, folder)) return std::nullopt;
  return files_.ListFiles(folder);
}

textops::MoveResult FaultyFileSystem::MoveToNewName(std::string_view from, std::string_view to) {
  // Counted with the destination as its path.
  if (CountCall(FileCall::kMove, to)) return textops::MoveResult::kFailed;
  return files_.MoveToNewName(from, to);
}

std::optional<std::string> FaultyFileSystem::CreateTemporaryFolder(std::string_view folder) {
  if (CountCall(FileCall::kMakeFolder, folder)) return std::nullopt;
  return files_.CreateTemporaryFolder(folder);
}

bool FaultyFileSystem::RemoveFolderWithFiles(std::string_view folder) {
  return files_.RemoveFolderWithFiles(folder);
}

}  // namespace testing_support
