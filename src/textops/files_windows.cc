// The file layer on Windows. Paths are texts in the program's code page
// inside the program and cross to the system as UTF-16, through the wide
// APIs only, so that any file name works on a Windows of any language. Paths
// longer than MAX_PATH get the "\\?\" form. Read-only means the read-only
// attribute.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/files_testing.h"
#include "textops/paths.h"
#include "textops/processors.h"

namespace textops {
namespace {

// The length from which a path needs the "\\?\" form: MAX_PATH less room for
// a temporary file's name in the same folder.
constexpr size_t kLongPath = MAX_PATH - 20;

// Texts cross to the system as UTF-16 (wchar_t is UTF-16 on Windows).
std::wstring ToWide(std::string_view text) {
  const std::u16string utf16 = TextToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string WideToText(std::wstring_view wide) {
  return Utf16ToText(std::u16string(wide.begin(), wide.end()));
}

// The full path of `path` as the system takes it: "/" turned into "\", "."
// and ".." resolved, and the "\\?\" (or "\\?\UNC\") form beyond kLongPath.
// Empty when the system cannot make it a full path.
std::wstring SystemPath(std::string_view path) {
  std::wstring wide = ToWide(path);
  if (wide.empty()) return wide;
  if (wide.starts_with(L"\\\\?\\")) return wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return std::wstring();
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::wstring();
  full.resize(length);
  if (full.size() < kLongPath) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The folder part of a full system path, without the separator.
std::wstring FolderOf(const std::wstring& path) {
  const size_t separator = path.rfind(L'\\');
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// True when a part of the full system path `path` holds a character that no
// file name can hold (< > : " | ? * and the control characters), so that the
// path names no file. The system would read "*" and "?" as wildcards in some
// calls, and ":" as the start of a stream's name.
bool NamesNoFile(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    path.remove_prefix(8);
  } else if (path.starts_with(L"\\\\?\\")) {
    path.remove_prefix(4);
  }
  if (path.size() >= 2 && path[1] == L':') path.remove_prefix(2);  // the drive
  return std::any_of(path.begin(), path.end(), [](wchar_t c) {
    return c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos;
  });
}

bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// Closes a handle when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // Gives the handle up to the caller.
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  // Closes the handle now; true when that worked.
  bool Close() {
    const bool closed = valid() && CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Makes a new temporary file or folder in `folder` with `create`, which
// returns false and sets the last error on failure. Its name does not depend
// on what it is for. Returns whether `create` succeeded, and sets `name`.
template <typename Create>
bool CreateTemporary(const std::wstring& folder, std::wstring& name, Create create) {
  static std::atomic<unsigned> counter{0};  // jobs may run side by side
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + L"\\.tabulon-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(counter++) + L".tmp";
    if (create(name)) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// Creates a new, empty file in `folder` that nobody else may open while it is
// being written. Returns the handle (invalid on failure) and sets `name`.
HANDLE CreateTemporaryFile(const std::wstring& folder, std::wstring& name) {
  HANDLE file = INVALID_HANDLE_VALUE;
  CreateTemporary(folder, name, [&file](const std::wstring& path) {
    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    return file != INVALID_HANDLE_VALUE;
  });
  return file;
}

class WindowsSequentialFile final : public SequentialFile {
 public:
  WindowsSequentialFile(HANDLE file, uint64_t size) : file_(file), size_(size) {}

  std::optional<size_t> Read(char* buffer, size_t size) override {
    size_t filled = 0;
    while (filled < size) {
      constexpr size_t kMostAtOnce = 1 << 30;  // ReadFile counts in a DWORD
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min(size - filled, kMostAtOnce));
      if (!ReadFile(file_.get(), buffer + filled, want, &got, nullptr)) return std::nullopt;
      if (got == 0) break;
      filled += got;
    }
    return filled;
  }

  bool Rewind() override {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file_.get(), start, nullptr, FILE_BEGIN) != 0;
  }

  uint64_t Size() override { return size_; }

 private:
  Handle file_;
  const uint64_t size_;
};

// Puts `temporary` in the place of `target`, replacing an earlier file, once
// the temporary file is on disk. A virus scanner, the search indexer or a
// cloud-sync client often holds a file open for a moment without sharing it
// for deletion, and the replace then fails with a sharing violation or
// access denied: those two are tried again for about a second.
bool MoveIntoPlace(const std::wstring& temporary, const std::wstring& target) {
  constexpr ULONGLONG kPatienceMs = 1000;
  constexpr DWORD kPauseMs = 50;
  const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
  for (;;) {
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = GetLastError();
    const bool held_by_another = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (!held_by_another || GetTickCount64() >= deadline) return false;
    Sleep(kPauseMs);
  }
}

std::atomic<bool> flushes_fail{false};  // see MakeFlushesFailForTesting

class WindowsFileReplacement final : public FileReplacement {
 public:
  WindowsFileReplacement(HANDLE file, std::wstring temporary, std::wstring target)
      : file_(file), temporary_(std::move(temporary)), target_(std::move(target)) {}

  ~WindowsFileReplacement() override {
    file_.Close();
    if (!committed_) DeleteFileW(temporary_.c_str());
  }

  bool Append(std::string_view bytes) override {
    while (ok_ && !bytes.empty()) {
      constexpr size_t kMostAtOnce = 1 << 30;  // WriteFile counts in a DWORD
      DWORD written = 0;
      const DWORD piece = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
      ok_ = WriteFile(file_.get(), bytes.data(), piece, &written, nullptr) && written > 0;
      if (ok_) bytes.remove_prefix(written);
      unflushed_ += written;
    }
    // Puts what was written on disk every few MiB, so that the flush in
    // Commit() waits for little more than the last of it: Windows has no
    // call that only starts the writing.
    if (ok_ && unflushed_ >= kFlushEvery) {
      ok_ = FlushFileBuffers(file_.get()) != 0;
      unflushed_ = 0;
    }
    return ok_;
  }

  bool Flush() override {
    if (ok_ && !flushed_) ok_ = flushed_ = !flushes_fail && FlushFileBuffers(file_.get()) != 0;
    return ok_;
  }

  bool Commit() override {
    Flush();
    ok_ = file_.Close() && ok_;
    committed_ = ok_ && MoveIntoPlace(temporary_, target_);
    return committed_;
  }

 private:
  Handle file_;
  const std::wstring temporary_;
  const std::wstring target_;
  static constexpr size_t kFlushEvery = size_t{8} << 20;
  size_t unflushed_ = 0;
  bool ok_ = true;
  bool flushed_ = false;
  bool committed_ = false;
};

// True when the program can create files in `folder`.
bool CanWriteInto(const std::wstring& folder) {
  std::wstring probe;
  Handle file(CreateTemporaryFile(folder, probe));
  if (!file.valid()) return false;
  file.Close();
  DeleteFileW(probe.c_str());
  return true;
}

std::wstring ProgramFile() {
  std::wstring program(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    if (length == 0) return std::wstring();
    if (length < program.size()) {
      program.resize(length);
      return program;
    }
    program.resize(program.size() * 2);
  }
}

// The folder of the program file, without a trailing separator ("C:" for a
// program in "C:\\").
std::string ProgramFolder() {
  std::wstring folder = FolderOf(ProgramFile());
  if (folder.starts_with(L"\\\\?\\")) folder.erase(0, 4);
  return WideToText(folder);
}

// Opens the existing folder or file `path` for reading its attributes only.
HANDLE OpenForIdentity(const std::wstring& path) {
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<std::string>& RunDirectorySetting() {
  static std::optional<std::string> directory;
  return directory;
}

// True for "E:", the last path part of a drive's root.
bool IsDriveName(std::string_view part) {
  return part.size() == 2 && part[1] == ':' &&
         ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

// The volume label of the drive `letter`; empty when it has none, or when
// the drive cannot be asked (a card reader without a card, say).
std::string VolumeLabel(char letter) {
  const std::wstring root = {static_cast<wchar_t>(letter), L':', L'\\'};
  wchar_t label[MAX_PATH + 1] = {};
  // No "insert a disk" box for a drive without its medium.
  DWORD earlier_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS, &earlier_mode);
  const BOOL asked = GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, nullptr, nullptr,
                                           nullptr, nullptr, 0);
  SetThreadErrorMode(earlier_mode, nullptr);
  return asked ? WideToText(label) : std::string();
}

// The name of a drive's root: its volume label, else "E盘".
std::string DriveName(char letter) {
  const std::string label = VolumeLabel(letter);
  if (!label.empty()) return label;
  const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 0x20) : letter;
  return upper + Utf8ToText("盘");
}

}  // namespace

std::string FolderName(std::string_view folder) {
  std::string_view name = LastPathPart(folder);
  std::string full_path;
  // "\" or "/" (the root of the current drive), "." and "..": the full path
  // names the folder.
  if (name.empty() || name == "." || name == "..") {
    full_path = WideToText(SystemPath(folder));
    name = LastPathPart(full_path);
  }
  return ValidFileName(IsDriveName(name) ? DriveName(name[0]) : std::string(name));
}

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  const std::wstring system_path = SystemPath(path);
  return !system_path.empty() && !NamesNoFile(system_path) &&
         GetFileAttributesW(system_path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  const std::wstring wide_a = ToWide(a);
  const std::wstring wide_b = ToWide(b);
  return CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                              static_cast<int>(wide_b.size()), TRUE) -
         CSTR_EQUAL;
}

std::optional<std::vector<std::string>> ListFiles(std::string_view folder) {
  if (folder.empty()) return std::nullopt;
  std::wstring pattern = SystemPath(folder);
  if (pattern.empty()) return std::nullopt;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  std::vector<std::string> names;
  if (search == INVALID_HANDLE_VALUE) {
    // The root of an empty drive has no entry at all, not even "." and "..".
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
    return std::nullopt;
  }
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      names.push_back(WideToText(found.cFileName));
    }
  } while (FindNextFileW(search, &found));
  const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  if (!whole) return std::nullopt;
  return names;
}

std::unique_ptr<SequentialFile> OpenSequentialFile(std::string_view path) {
  if (path.empty()) return nullptr;
  const std::wstring system_path = SystemPath(path);
  if (system_path.empty()) return nullptr;
  // Shared for everything: a file that another program keeps open for
  // writing (a log being written, an editor's file) reads as it is then,
  // and nobody has to wait for the job to rename or delete it.
  Handle file(CreateFileW(
      system_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK ||
      !GetFileSizeEx(file.get(), &size)) {
    return nullptr;
  }
  return std::make_unique<WindowsSequentialFile>(file.Release(),
                                                 static_cast<uint64_t>(size.QuadPart));
}

std::unique_ptr<FileReplacement> CreateFileReplacement(std::string_view path) {
  if (path.empty()) return nullptr;
  std::wstring target = SystemPath(path);
  if (target.empty()) return nullptr;
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || IsReadOnly(attributes)) return nullptr;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return nullptr;  // the folder is missing, or the path cannot name a file
  }
  std::wstring temporary;
  const HANDLE file = CreateTemporaryFile(FolderOf(target), temporary);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<WindowsFileReplacement>(file, std::move(temporary), std::move(target));
}

MoveResult MoveToNewName(std::string_view from, std::string_view to) {
  const std::wstring source = SystemPath(from);
  const std::wstring target = SystemPath(to);
  if (source.empty() || target.empty()) return MoveResult::kFailed;
  if (MoveFileExW(source.c_str(), target.c_str(), 0)) {
    return MoveResult::kMoved;
  }
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? MoveResult::kNameTaken
                                                                     : MoveResult::kFailed;
}

std::optional<std::string> CreateTemporaryFolder(std::string_view folder) {
  const std::wstring system_folder = SystemPath(folder);
  if (system_folder.empty()) return std::nullopt;
  std::wstring name;
  if (!CreateTemporary(system_folder, name, [](const std::wstring& path) {
        return CreateDirectoryW(path.c_str(), nullptr) != 0;
      })) {
    return std::nullopt;
  }
  return JoinPath(folder, WideToText(name.substr(system_folder.size() + 1)));
}

bool RemoveFolderWithFiles(std::string_view folder) {
  const std::wstring path = SystemPath(folder);
  if (path.empty()) return false;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileW((path + L"\\" + found.cFileName).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  return RemoveDirectoryW(path.c_str()) != 0;
}

void MakeFlushesFailForTesting(bool fail) { flushes_fail = fail; }

std::string RunDirectory() {
  std::optional<std::string>& directory = RunDirectorySetting();
  if (!directory) directory = ProgramFolder();
  return *directory;
}

void SetRunDirectory(std::string directory) { RunDirectorySetting() = std::move(directory); }

bool FolderIsWritable(std::string_view path) {
  const std::wstring folder = SystemPath(path);
  if (folder.empty()) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         CanWriteInto(folder);
}

bool CreateFolders(std::string_view path) {
  const std::wstring folder = SystemPath(path);
  if (folder.empty()) return false;
  // Each folder from the top down; those that exist already fail harmlessly.
  for (size_t end = folder.find(L'\\', folder.starts_with(L"\\\\") ? 4 : 0);
       end != std::wstring::npos; end = folder.find(L'\\', end + 1)) {
    CreateDirectoryW(folder.substr(0, end).c_str(), nullptr);
  }
  CreateDirectoryW(folder.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSameFolder(std::string_view a, std::string_view b) {
  const std::wstring first = SystemPath(a);
  const std::wstring second = SystemPath(b);
  if (first.empty() || second.empty()) return false;
  Handle one(OpenForIdentity(first));
  Handle other(OpenForIdentity(second));
  BY_HANDLE_FILE_INFORMATION one_info, other_info;
  if (!one.valid() || !other.valid() || !GetFileInformationByHandle(one.get(), &one_info) ||
      !GetFileInformationByHandle(other.get(), &other_info)) {
    return false;
  }
  return (one_info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         one_info.dwVolumeSerialNumber == other_info.dwVolumeSerialNumber &&
         one_info.nFileIndexHigh == other_info.nFileIndexHigh &&
         one_info.nFileIndexLow == other_info.nFileIndexLow;
}

unsigned ProcessorCount() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 1;
  return std::max(1, std::popcount(static_cast<unsigned long long>(process)));
}

}  // namespace textops
