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
  // The UTF-8 path of `name` inside the folder.
  std::string File(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Writes `bytes` as the whole file at `path`, creating or replacing it.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Returns the whole file at `path`; the empty string when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Returns the names of the entries of the folder at `path`, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& path);

// Runs `write` while no file may grow past `bytes` (a write beyond fails with
// EFBIG rather than raising SIGXFSZ), and returns its result.
bool WithFileSizeLimit(size_t bytes, const std::function<bool()>& write);

}  // namespace testing_support

#endif  // TESTS_SUPPORT_TEMP_DIR_H_
