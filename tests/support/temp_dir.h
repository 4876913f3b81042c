// A fresh temporary folder for a test, removed with everything in it when the
// fixture ends, and small helpers to put files into it.
#ifndef TESTS_SUPPORT_TEMP_DIR_H_
#define TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace testing_support

#endif  // TESTS_SUPPORT_TEMP_DIR_H_
