// A file system that passes every call on to another one and counts the
// calls of each kind, and that can make one call of one kind fail, as a disk
// or a network share might at any moment:
// - kOpen: OpenSequentialFile gives null;
// - kCreate: CreateFileReplacement gives null;
// - kRead: a Read() or a Rewind() fails (a failed Read() scribbles over its
//   buffer first);
// - kAppend: Append() passes on the first half of its bytes only, and fails;
// - kFlush: Flush(), or Commit() when Flush() was not called, fails;
// - kCommit: Commit() fails before the target is touched;
// - kList: ListFiles fails, as for an unreadable folder;
// - kMakeFolder: CreateTemporaryFolder gives nullopt;
// - kMove: MoveToNewName fails, and moves nothing.
// After a failed Append() or Commit() the replacement fails every later call,
// as textops::FileReplacement promises. Thread-safe.
#ifndef TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
#define TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "textops/files.h"

namespace testing_support {

enum class FileCall { kOpen, kCreate, kRead, kAppend, kFlush, kCommit, kList, kMakeFolder, kMove };
inline constexpr FileCall kFileCalls[] = {
    FileCall::kOpen,   FileCall::kCreate,     FileCall::kRead,
    FileCall::kAppend, FileCall::kFlush,      FileCall::kCommit,
    FileCall::kList,   FileCall::kMakeFolder, FileCall::kMove};
const char* FileCallName(FileCall call);

class FaultyFileSystem final : public textops::FileSystem {
 public:
  // Passes the calls on to `files`, which must outlive this and everything
  // that it opens.
  explicit FaultyFileSystem(textops::FileSystem& files) : files_(files) {}

  // Makes the call of kind `call` with the number `index` (counting from 0)
  // fail, and no other.
  void FailCall(FileCall call, int index);

  // Makes every flush from now on wait until a stop is requested through
  // `release`, as a slow disk may keep a flush for seconds. A token that
  // can never be stopped (the default) holds no flush.
  void HoldFlushesUntil(std::stop_token release);

  // How many calls of kind `call` were made so far, the failed one included.
  int Calls(FileCall call) const;

  // The path of the file or folder that the failed call was about; nullopt
  // while no call failed.
  std::optional<std::string> FailedPath() const;

  std::unique_ptr<textops::SequentialFile> OpenSequentialFile(std::string_view path) override;
  std::unique_ptr<textops::FileReplacement> CreateFileReplacement(std::string_view path) override;
  bool FileExists(std::string_view path) override;
  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override;
  textops::MoveResult MoveToNewName(std::string_view from, std::string_view to) override;
  std::optional<std::string> CreateTemporaryFolder(std::string_view folder) override;
  bool RemoveFolderWithFiles(std::string_view folder) override;

 private:
  class Reader;
  class Replacement;

  // Counts a call of kind `call` about `path`; true when it is to fail.
  bool CountCall(FileCall call, std::string_view path);

  // Returns once flushes are no longer held (see HoldFlushesUntil).
  void WaitWhileFlushesAreHeld();

  textops::FileSystem& files_;
  mutable std::mutex mutex_;
  std::array<int, std::size(kFileCalls)> calls_{};  // guarded by mutex_
  std::optional<FileCall> failing_call_;            // guarded by mutex_
  int failing_index_ = -1;                          // guarded by mutex_
  std::optional<std::string> failed_path_;          // guarded by mutex_
  std::stop_token flushes_held_until_;              // guarded by mutex_
};

}  // namespace testing_support

#endif  // TESTS_SUPPORT_FAULTY_FILE_SYSTEM_H_
