// A file system that passes every call on to another one (the system's
// files unless told otherwise), for tests to derive from and change only the
// calls that they meddle with.
#ifndef TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_
#define TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "textops/files.h"

namespace testing_support {

class ForwardingFileSystem : public textops::FileSystem {
 public:
  // `files` must outlive this and everything that it opens.
  explicit ForwardingFileSystem(textops::FileSystem& files = textops::LocalFileSystem())
      : files_(files) {}

  std::unique_ptr<textops::SequentialFile> OpenSequentialFile(std::string_view path) override {
    return files_.OpenSequentialFile(path);
  }
  std::unique_ptr<textops::FileReplacement> CreateFileReplacement(std::string_view path) override {
    return files_.CreateFileReplacement(path);
  }
  bool FileExists(std::string_view path) override { return files_.FileExists(path); }
  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override {
    return files_.ListFiles(folder);
  }
  textops::MoveResult MoveToNewName(std::string_view from, std::string_view to) override {
    return files_.MoveToNewName(from, to);
  }
  std::optional<std::string> CreateTemporaryFolder(std::string_view folder) override {
    return files_.CreateTemporaryFolder(folder);
  }
  bool RemoveFolderWithFiles(std::string_view folder) override {
    return files_.RemoveFolderWithFiles(folder);
  }

 protected:
  textops::FileSystem& files_;
};

}  // namespace testing_support

#endif  // TESTS_SUPPORT_FORWARDING_FILE_SYSTEM_H_
