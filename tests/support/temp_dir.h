// A fresh temporary folder for a test, removed with everything in it when the
// fixture ends, and small helpers to put files into it and to make writes
// fail.
#ifndef TESTS_SUPPORT_TEMP_DIR_H_
#define TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` (UTF-8, "/" separating folders) inside the folder.
  std::filesystem::path Path(std::string_view name) const;
  // The same path as UTF-8, with the platform's separators.
  std::string File(std::string_view name) const;
  // The folder's own path as UTF-8.
  std::string Utf8() const;

 private:
  std::filesystem::path path_;
};

// A path from its UTF-8 form, and back. (A plain std::string path is not
// UTF-8 for std::filesystem on Windows.)
std::filesystem::path Utf8Path(std::string_view utf8);
std::string Utf8String(const std::filesystem::path& path);

// Writes `bytes` as the whole file at `path`, creating or replacing it.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Returns the whole file at `path`; the empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Returns the names of the entries of the folder at `path`, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& path);

#ifndef _WIN32
// Runs `write` while no file may grow past `bytes` (a write beyond fails with
// EFBIG rather than raising SIGXFSZ), and returns its result.
bool WithFileSizeLimit(size_t bytes, const std::function<bool()>& write);
#endif

}  // namespace testing_support

#endif  // TESTS_SUPPORT_TEMP_DIR_H_
