#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>

#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/files_testing.h"
#include "textops/paths.h"
#include "textops/processors.h"

namespace textops {
namespace {

// Paths are texts inside the program and UTF-8 at the system.
std::string SystemPath(std::string_view path) { return TextToUtf8(path); }

std::optional<std::string>& RunDirectorySetting() {
  static std::optional<std::string> directory;
  return directory;
}

std::string ProgramFolder() {
  std::string program(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", program.data(), program.size());
  if (length <= 0) return std::string();
  program.resize(static_cast<size_t>(length));
  return Utf8ToText(program.substr(0, program.rfind('/')));
}

// The folder part of a system path: "." when it has no "/", "/" for a file
// in the root folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

class PosixSequentialFile final : public SequentialFile {
 public:
  PosixSequentialFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~PosixSequentialFile() override { close(fd_); }

  std::optional<size_t> Read(char* buffer, size_t size) override {
    size_t filled = 0;
    while (filled < size) {
      const ssize_t got = read(fd_, buffer + filled, size - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::nullopt;
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    return filled;
  }

  bool Rewind() override { return lseek(fd_, 0, SEEK_SET) == 0; }

  uint64_t Size() override { return size_; }

 private:
  const int fd_;
  const uint64_t size_ = 0;
};

// Makes a new temporary file or folder in `folder` with `create`, which
// returns -1 and sets errno on failure. Its name does not depend on what it
// is for, so a long target name cannot make it too long. Returns what
// `create` returned and sets `name`.
template <typename Create>
int CreateTemporary(const std::string& folder, std::string& name, Create create) {
  static std::atomic<unsigned> counter{0};  // jobs may run side by side
  for (int attempt = 0; attempt < 100; ++attempt) {
    name =
        folder + "/.tabulon-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    const int made = create(name);
    if (made >= 0 || errno != EEXIST) return made;
  }
  return -1;
}

// Creates a new, empty file in `folder` with mode 0666 less the umask.
// Returns its descriptor and sets `name`, or returns -1.
int CreateTemporaryFile(const std::string& folder, std::string& name) {
  return CreateTemporary(folder, name, [](const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
}

// MoveToNewName where the file system cannot rename without replacing: a
// file gets its new name as a second link, which fails where the name is
// taken; a folder first makes an empty folder of the new name, which it may
// then replace.
MoveResult MoveToNewNameByHand(const std::string& from, const std::string& to) {
  struct stat status;
  if (lstat(from.c_str(), &status) != 0) return MoveResult::kFailed;
  if (S_ISDIR(status.st_mode)) {
    if (mkdir(to.c_str(), 0700) != 0) {
      return errno == EEXIST ? MoveResult::kNameTaken : MoveResult::kFailed;
    }
    if (rename(from.c_str(), to.c_str()) == 0) return MoveResult::kMoved;
    rmdir(to.c_str());  // unless someone put something in it meanwhile
    return MoveResult::kFailed;
  }
  if (link(from.c_str(), to.c_str()) != 0) {
    return errno == EEXIST ? MoveResult::kNameTaken : MoveResult::kFailed;
  }
  unlink(from.c_str());
  return MoveResult::kMoved;
}

// Drops the cached pages of the file at `path` on a thread of its own; its
// content stays as it is. The file that replaces it then gets memory that
// was just in use, which on virtual machines costs far less than fresh
// memory. For a large file that takes a while, which the job need not wait
// for: it goes on meanwhile.
std::jthread ReleaseCachedPages(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  const auto release = [fd] {
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  };
  try {
    return std::jthread(release);
  } catch (const std::system_error&) {
    release();
    return {};
  }
}

std::atomic<bool> flushes_fail{false};  // see MakeFlushesFailForTesting

class PosixFileReplacement final : public FileReplacement {
 public:
  PosixFileReplacement(int fd, std::string temporary, std::string target, std::jthread release)
      : fd_(fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        release_(std::move(release)) {}

  ~PosixFileReplacement() override {
    if (fd_ >= 0) close(fd_);
    if (!committed_) unlink(temporary_.c_str());
  }

  bool Append(std::string_view bytes) override {
    const off_t start = written_;
    while (ok_ && !bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      ok_ = written > 0;
      if (!ok_) break;
      bytes.remove_prefix(static_cast<size_t>(written));
      written_ += written;
    }
    // Starts putting the piece on disk now, so that the flush in Commit()
    // waits for little more than the last piece. Only a start: fsync decides.
    if (ok_) sync_file_range(fd_, start, written_ - start, SYNC_FILE_RANGE_WRITE);
    return ok_;
  }

  bool Flush() override {
    if (ok_ && !flushed_) ok_ = flushed_ = !flushes_fail && fsync(fd_) == 0;
    return ok_;
  }

  bool Commit() override {
    Flush();
    ok_ = close(fd_) == 0 && ok_;
    fd_ = -1;
    committed_ = ok_ && rename(temporary_.c_str(), target_.c_str()) == 0;
    return committed_;
  }

 private:
  int fd_;
  const std::string temporary_;
  const std::string target_;
  off_t written_ = 0;
  bool ok_ = true;
  bool flushed_ = false;
  bool committed_ = false;
  std::jthread release_;  // of the target's cached pages; joined when this ends
};

}  // namespace

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat status;
  return stat(SystemPath(path).c_str(), &status) == 0;
}

int CompareFileNames(std::string_view a, std::string_view b) { return a.compare(b); }

namespace {

// The path of the folder `folder` without links, "." or ".."; `folder` itself
// when the system cannot resolve it.
std::string ResolvedPath(std::string_view folder) {
  char* const resolved = realpath(SystemPath(folder).c_str(), nullptr);
  if (resolved == nullptr) return std::string(folder);
  std::string path = Utf8ToText(resolved);
  free(resolved);
  return path;
}

}  // namespace

std::string FolderName(std::string_view folder) {
  std::string_view name = LastPathPart(folder);
  std::string resolved;
  if (name == "." || name == "..") {
    resolved = ResolvedPath(folder);
    name = LastPathPart(resolved);
  }
  return name.empty() ? Utf8ToText("根目录") : ValidFileName(name);
}

std::optional<std::vector<std::string>> ListFiles(std::string_view folder) {
  if (folder.empty()) return std::nullopt;
  DIR* dir = opendir(SystemPath(folder).c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> names;
  for (;;) {
    errno = 0;  // readdir tells its end from an error only by errno
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat status;  // follows a link to what it points to
      folder = fstatat(dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    }
    if (!folder) names.push_back(Utf8ToText(entry->d_name));
  }
  const bool whole = errno == 0;
  closedir(dir);
  if (!whole) return std::nullopt;
  return names;
}

MoveResult MoveToNewName(std::string_view from, std::string_view to) {
  const std::string source = SystemPath(from);
  const std::string target = SystemPath(to);
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return MoveResult::kMoved;
  }
  if (errno == EEXIST) return MoveResult::kNameTaken;
  if (errno == EINVAL || errno == ENOSYS) return MoveToNewNameByHand(source, target);
  return MoveResult::kFailed;
}

std::optional<std::string> CreateTemporaryFolder(std::string_view folder) {
  if (folder.empty()) return std::nullopt;
  const std::string system_folder = SystemPath(folder);
  std::string name;
  if (CreateTemporary(system_folder, name,
                      [](const std::string& path) { return mkdir(path.c_str(), 0777); }) != 0) {
    return std::nullopt;
  }
  return std::string(folder) + name.substr(system_folder.size());
}

bool RemoveFolderWithFiles(std::string_view folder) {
  const std::string path = SystemPath(folder);
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) unlinkat(dirfd(dir), entry->d_name, 0);
    closedir(dir);
  }
  return rmdir(path.c_str()) == 0;
}

std::unique_ptr<SequentialFile> OpenSequentialFile(std::string_view path) {
  if (path.empty()) return nullptr;
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  const int fd = open(SystemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_unique<PosixSequentialFile>(fd, static_cast<uint64_t>(status.st_size));
}

std::unique_ptr<FileReplacement> CreateFileReplacement(std::string_view path) {
  if (path.empty()) return nullptr;
  std::string target = SystemPath(path);
  struct stat status;
  std::optional<mode_t> earlier_mode;
  if (stat(target.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode) || IsReadOnly(status) || access(target.c_str(), W_OK) != 0) {
      return nullptr;
    }
    earlier_mode = status.st_mode;
  } else if (errno != ENOENT) {
    return nullptr;
  }
  std::string temporary;
  const int fd = CreateTemporaryFile(FolderOf(target), temporary);
  if (fd < 0) return nullptr;
  std::jthread release;
  if (earlier_mode && S_ISREG(*earlier_mode)) release = ReleaseCachedPages(target);
  auto replacement = std::make_unique<PosixFileReplacement>(fd, std::move(temporary),
                                                            std::move(target), std::move(release));
  if (earlier_mode && fchmod(fd, *earlier_mode & 0777) != 0) return nullptr;
  return replacement;
}

void MakeFlushesFailForTesting(bool fail) { flushes_fail = fail; }

std::string RunDirectory() {
  std::optional<std::string>& directory = RunDirectorySetting();
  if (!directory) directory = ProgramFolder();
  return *directory;
}

void SetRunDirectory(std::string directory) { RunDirectorySetting() = std::move(directory); }

namespace {

// A folder as the system names it; the empty path is the root folder.
std::string SystemFolder(std::string_view path) { return path.empty() ? "/" : SystemPath(path); }

bool IsFolder(const std::string& system_path, struct stat& status) {
  return stat(system_path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool FolderIsWritable(std::string_view path) {
  const std::string folder = SystemFolder(path);
  struct stat status;
  return IsFolder(folder, status) &&
         faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool CreateFolders(std::string_view path) {
  if (path.empty()) return false;
  const std::string folder = SystemPath(path);
  // Each folder on the way, from the top; one that exists already is fine,
  // and any other failure shows in the check at the end.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0777);
  }
  mkdir(folder.c_str(), 0777);
  struct stat status;
  return IsFolder(folder, status);
}

bool IsSameFolder(std::string_view a, std::string_view b) {
  struct stat status_a, status_b;
  return IsFolder(SystemFolder(a), status_a) && IsFolder(SystemFolder(b), status_b) &&
         status_a.st_dev == status_b.st_dev && status_a.st_ino == status_b.st_ino;
}

unsigned ProcessorCount() {
  cpu_set_t processors;
  if (sched_getaffinity(0, sizeof processors, &processors) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&processors)));
}

}  // namespace textops
