// Files held in memory behind textops::FileSystem, for tests and the fuzzer:
// no disk, no system call, and every byte of every file, temporary ones
// included, can be looked at afterwards. Readers read the bytes that the file
// held when it was opened; a replacement writes a temporary file in the
// target's folder, which Commit() renames over the target and which goes away
// when the replacement is destroyed without one, as on disk. Paths are texts
// as the jobs build them (textops::JoinPath); folders exist only where a test
// adds them. A temporary folder, and a folder moved, takes along the files
// directly in it (subfolders are not modelled). Thread-safe.
#ifndef TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
#define TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "textops/files.h"

namespace testing_support {

class MemoryFileSystem final : public textops::FileSystem {
 public:
  // Adds the folder `path`; its parent need not exist.
  void AddFolder(std::string_view path);

  // Puts `bytes` as the whole file at `path`, creating or replacing it, and
  // adds its folder.
  void AddFile(std::string_view path, std::string_view bytes);

  // Every file, by path, with its bytes; temporary files included.
  std::map<std::string, std::string> Files() const;

  std::unique_ptr<textops::SequentialFile> OpenSequentialFile(std::string_view path) override;
  std::unique_ptr<textops::FileReplacement> CreateFileReplacement(std::string_view path) override;
  bool FileExists(std::string_view path) override;
  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override;
  textops::MoveResult MoveToNewName(std::string_view from, std::string_view to) override;
  std::optional<std::string> CreateTemporaryFolder(std::string_view folder) override;
  bool RemoveFolderWithFiles(std::string_view folder) override;

  // Every folder, by path.
  std::set<std::string> Folders() const;

 private:
  class Replacement;

  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> files_;  // guarded by mutex_
  std::set<std::string, std::less<>> folders_;             // guarded by mutex_
  int temporary_files_made_ = 0;                           // guarded by mutex_
};

}  // namespace testing_support

#endif  // TESTS_SUPPORT_MEMORY_FILE_SYSTEM_H_
