/*
 * Keeps files as a map from path to bytes and folders as a set of paths, all under one mutex. The
 * folder of a path is the text before its last separator. A reader copies a file's bytes when it
 * is opened. A replacement appends into a temporary entry in the target's folder, and Commit moves
 * those bytes over the target; the destructor erases the entry when no commit happened. Temporary
 * files and temporary folders share one counter for their numbers.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "textops/paths.h"

namespace testing_support {
namespace {

#ifdef _WIN32
// On Windows both slash kinds separate folders.
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

// The folder part of `path`: everything before its last separator.
std::string_view FolderOf(std::string_view path) {
  const size_t separator = path.find_last_of(kSeparators);
  return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

class MemoryReader final : public textops::SequentialFile {
 public:
  // Holds its own copy of the bytes, so later changes to the file system do not show in an open
  // reader.
  explicit MemoryReader(std::string bytes) : bytes_(std::move(bytes)) {}

  std::optional<size_t> Read(char* buffer, size_t size) override {
    // The result is bounded by what is left, so at_ never passes the end and a read at the end
    // returns 0.
    const size_t got = std::min(size, bytes_.size() - at_);
    if (got > 0) std::memcpy(buffer, bytes_.data() + at_, got);
    at_ += got;
    return got;
  }

  bool Rewind() override {
    at_ = 0;
    return true;
  }

  uint64_t Size() override { return bytes_.size(); }

 private:
  const std::string bytes_;
  size_t at_ = 0;
};

}  // namespace

class MemoryFileSystem::Replacement final : public textops::FileReplacement {
 public:
  Replacement(MemoryFileSystem& files, std::string temporary, std::string target)
      : files_(files), temporary_(std::move(temporary)), target_(std::move(target)) {}

  // The replacement refers to its MemoryFileSystem, which must outlive it.
  ~Replacement() override {
    if (committed_) return;
    const std::lock_guard lock(files_.mutex_);
    files_.files_.erase(temporary_);
  }

  bool Append(std::string_view bytes) override {
    const std::lock_guard lock(files_.mutex_);
    // operator[] recreates the temporary entry if it was removed meanwhile, so an Append never
    // fails.
    files_.files_[temporary_].append(bytes);
    return true;
  }

  bool Flush() override { return true; }

  bool Commit() override {
    const std::lock_guard lock(files_.mutex_);
    auto temporary = files_.files_.find(temporary_);
    // Overwrites any existing target, as a rename over it would.
    files_.files_[target_] = std::move(temporary->second);
    files_.files_.erase(temporary);
    committed_ = true;
    return true;
  }

 private:
  MemoryFileSystem& files_;
  const std::string temporary_;
  const std::string target_;
  bool committed_ = false;
};

// Parent folders are not added.
void MemoryFileSystem::AddFolder(std::string_view path) {
  const std::lock_guard lock(mutex_);
  folders_.emplace(path);
}

// Only the file's own folder is added, not its parents.
void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  folders_.emplace(FolderOf(path));
  files_.insert_or_assign(std::string(path), std::string(bytes));
}

std::map<std::string, std::string> MemoryFileSystem::Files() const {
  const std::lock_guard lock(mutex_);
  // A snapshot taken under the lock, with std::map's default ordering.
  return {files_.begin(), files_.end()};
}

std::unique_ptr<textops::SequentialFile> MemoryFileSystem::OpenSequentialFile(
    std::string_view path) {
  const std::lock_guard lock(mutex_);
  // std::less<> allows lookup by string_view without building a string.
  const auto file = files_.find(path);
  if (file == files_.end()) return nullptr;
  return std::make_unique<MemoryReader>(file->second);
}

std::unique_ptr<textops::FileReplacement> MemoryFileSystem::CreateFileReplacement(
    std::string_view path) {
  const std::lock_guard lock(mutex_);
  const std::string_view folder = FolderOf(path);
  // Refuses an empty path, a target whose folder was never added, and a target that is itself a
  // folder.
  if (path.empty() || !folders_.contains(folder) || folders_.contains(path)) return nullptr;
  std::string temporary =
      textops::JoinPath(folder, ".tabulon-" + std::to_string(temporary_files_made_++) + ".tmp");
  // Creates the empty temporary entry at once, so it shows in Files() before any Append.
  files_[temporary];
  return std::make_unique<Replacement>(*this, std::move(temporary), std::string(path));
}

bool MemoryFileSystem::FileExists(std::string_view path) {
  const std::lock_guard lock(mutex_);
  return !path.empty() && (files_.contains(path) || folders_.contains(path));
}

std::optional<std::vector<std::string>> MemoryFileSystem::ListFiles(std::string_view folder) {
  const std::lock_guard lock(mutex_);
  if (!folders_.contains(folder)) return std::nullopt;
  std::vector<std::string> names;
  // Only files directly in `folder` are listed, in path order from the map; subfolders are not
  // listed.
  for (const auto& [path, bytes] : files_) {
    if (FolderOf(path) == folder)
      names.emplace_back(path.substr(path.find_last_of(kSeparators) + 1));
  }
  return names;
}

textops::MoveResult MemoryFileSystem::MoveToNewName(std::string_view from, std::string_view to) {
  const std::lock_guard lock(mutex_);
  // A taken name is reported before checking whether `from` exists at all.
  if (files_.contains(to) || folders_.contains(to)) return textops::MoveResult::kNameTaken;
  if (!folders_.contains(FolderOf(to))) return textops::MoveResult::kFailed;
  if (const auto file = files_.find(from); file != files_.end()) {
    files_.emplace(std::string(to), std::move(file->second));
    files_.erase(file);
    return textops::MoveResult::kMoved;
  }
  // When `from` is a folder, it is renamed along with the files directly in it. With from "t/x"
  // and to "t/y", "t/x/a" becomes "t/y/a" by swapping the prefix. Files in deeper folders keep
  // their old paths.
  if (!folders_.contains(from)) return textops::MoveResult::kFailed;
  folders_.erase(folders_.find(from));
  folders_.emplace(to);
  for (auto file = files_.begin(); file != files_.end();) {
    if (FolderOf(file->first) != from) {
      ++file;
      continue;
    }
    // An entry inserted here has `to` as its folder, so the loop skips it if it reaches it later.
    files_.emplace(std::string(to) + file->first.substr(from.size()), std::move(file->second));
    file = files_.erase(file);
  }
  return textops::MoveResult::kMoved;
}

std::optional<std::string> MemoryFileSystem::CreateTemporaryFolder(std::string_view folder) {
  const std::lock_guard lock(mutex_);
  if (!folders_.contains(folder)) return std::nullopt;
  std::string path =
      textops::JoinPath(folder, ".tabulon-" + std::to_string(temporary_files_made_++) + ".tmp");
  // Only the folder is recorded; no file entry is made for it.
  folders_.insert(path);
  return path;
}

bool MemoryFileSystem::RemoveFolderWithFiles(std::string_view folder) {
  const std::lock_guard lock(mutex_);
  // Files directly inside are erased even when the folder itself was never added. The result tells
  // only whether the folder existed.
  std::erase_if(files_, [folder](const auto& file) { return FolderOf(file.first) == folder; });
  return folders_.erase(std::string(folder)) > 0;
}

std::set<std::string> MemoryFileSystem::Folders() const {
  const std::lock_guard lock(mutex_);
  return {folders_.begin(), folders_.end()};
}

}  // namespace testing_support
