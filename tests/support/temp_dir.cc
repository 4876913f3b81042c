/*
 * Makes a uniquely named folder under the system temporary folder and removes it with all its
 * contents on destruction. On POSIX mkdtemp picks the name; on Windows random names are tried. The
 * helpers convert paths through u8string so that names keep their UTF-8 bytes on every platform.
 * WithFileSizeLimit runs a write under a lowered RLIMIT_FSIZE.
 */
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace testing_support {

TempDir::TempDir() {
#ifdef _WIN32
  std::random_device random;
  // create_directory returns false when the name already exists, so a clash just tries another
  // number, up to 100 times.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate =
        std::filesystem::temp_directory_path() / ("tabulon-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
#else
  std::string pattern = (std::filesystem::temp_directory_path() / "tabulon-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why pattern is a mutable string and becomes the
  // path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

TempDir::~TempDir() {
  // Errors are ignored so the destructor never throws; whatever cannot be removed stays behind.
  std::error_code ignored;
  // Tests make files read-only; give the owner write access back so that all goes.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Path(std::string_view name) const {
  // make_preferred turns "/" into the platform's separator, so "a/b" becomes "a\b" on Windows.
  return (path_ / Utf8Path(name)).make_preferred();
}

std::string TempDir::File(std::string_view name) const { return Utf8String(Path(name)); }

std::string TempDir::Utf8() const { return Utf8String(path_); }

std::filesystem::path Utf8Path(std::string_view utf8) {
  // Building from u8string makes the bytes read as UTF-8 whatever the current locale.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8String(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that cannot be opened also fails the write, so this one check covers both cases.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that failed to open yields no characters, which gives the empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::filesystem::path& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(Utf8String(entry.path().filename()));
  }
  // directory_iterator gives no set order, so the names are sorted to make comparisons stable.
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
bool WithFileSizeLimit(size_t bytes, const std::function<bool()>& write) {
  struct rlimit old_limit;
  if (getrlimit(RLIMIT_FSIZE, &old_limit) != 0) throw std::runtime_error("getrlimit failed");
  struct rlimit limit = old_limit;
  limit.rlim_cur = bytes;
  // SIGXFSZ is ignored before the limit takes effect, so an oversized write fails with EFBIG
  // instead of ending the process.
  const sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
  const bool result = write();
  // The old limit is restored before the old handler, the reverse of the order they were set.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  return result;
}
#endif

}  // namespace testing_support
