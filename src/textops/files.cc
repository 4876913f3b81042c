/*
 * Puts the system's own files behind the FileSystem interface: LocalFiles passes each call on to
 * the free function of the same name, and LocalFileSystem hands every caller one shared instance.
 */
#include "textops/files.h"

namespace textops {
namespace {

class LocalFiles final : public FileSystem {
 public:
  std::unique_ptr<SequentialFile> OpenSequentialFile(std::string_view path) override {
    // The textops:: prefix is needed: unqualified, the name would find this member itself and call
    // it forever.
    return textops::OpenSequentialFile(path);
  }
  std::unique_ptr<FileReplacement> CreateFileReplacement(std::string_view path) override {
    return textops::CreateFileReplacement(path);
  }
  bool FileExists(std::string_view path) override { return textops::FileExists(path); }
  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override {
    return textops::ListFiles(folder);
  }
  MoveResult MoveToNewName(std::string_view from, std::string_view to) override {
    return textops::MoveToNewName(from, to);
  }
  std::optional<std::string> CreateTemporaryFolder(std::string_view folder) override {
    return textops::CreateTemporaryFolder(folder);
  }
  bool RemoveFolderWithFiles(std::string_view folder) override {
    return textops::RemoveFolderWithFiles(folder);
  }
};

}  // namespace

FileSystem& LocalFileSystem() {
  // Built once, on the first call, even when threads race for it, and kept until the program ends.
  static LocalFiles files;
  return files;
}

}  // namespace textops
