// Files, named by paths in the program's code page: existence, the run
// directory, the two streams the conversion needs, a file read from start to
// end and a file replaced atomically, and what a restore needs besides: a
// temporary folder and a move that never replaces. Each platform implements this
// interface in a file of its own (files_posix.cc, files_windows.cc); all
// system calls are there.
// Failures are reported only through the results.
#ifndef TEXTOPS_FILES_H_
#define TEXTOPS_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace textops {

// A regular file, read in pieces from its first byte on. Not thread-safe.
class SequentialFile {
 public:
  SequentialFile() = default;
  SequentialFile(const SequentialFile&) = delete;
  SequentialFile& operator=(const SequentialFile&) = delete;
  virtual ~SequentialFile() = default;

  // Reads the next bytes into `buffer`, filling it unless the file ends
  // first. Returns the number of bytes read, 0 at the end of the file, or
  // nullopt when reading fails.
  virtual std::optional<size_t> Read(char* buffer, size_t size) = 0;

  // Goes back to the first byte, so that the file can be read again. Returns
  // false on failure.
  virtual bool Rewind() = 0;

  // The number of bytes that the file held when it was opened.
  virtual uint64_t Size() = 0;
};

// Opens the regular file at `path` (a symbolic link to one counts) for
// reading, without waiting for anyone. Returns nullptr for the empty path, a
// missing file, a folder, a FIFO, a device or socket, and a file that cannot
// be opened.
std::unique_ptr<SequentialFile> OpenSequentialFile(std::string_view path);

// The new content of a file, written in pieces and put in place as a whole:
// the bytes go to a new temporary file in the target's folder, and Commit()
// flushes it to disk (unless Flush() did) and renames it over the target. A
// reader sees the old file or the new one, never a mixture. Until Commit() has succeeded the
// target is untouched; destroying the object without a successful Commit()
// removes the temporary file. Not thread-safe.
class FileReplacement {
 public:
  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  virtual ~FileReplacement() = default;

  // Appends `bytes` to the new content, and starts putting it on disk (on
  // Windows, which has no call that only starts it, by flushing every few
  // MiB), so that Commit() has little left to wait for. Returns false when
  // the write fails; every later Append() and Commit() then fails too.
  virtual bool Append(std::string_view bytes) = 0;

  // Flushes the new content to disk, which is most of what Commit() waits
  // for, so that the caller may still decide not to commit after it (a stop
  // requested meanwhile, say). Returns false when the flush fails; every
  // later call then fails too. Call before Commit(), or not at all.
  virtual bool Flush() = 0;

  // Flushes the new content to disk, unless Flush() did already, and puts it
  // in place of the target. A new file gets mode 0666 less the umask; a
  // replaced file keeps its permission bits. On Windows, a target that
  // another program holds open without sharing it for deletion is waited for
  // up to about a second.
  // Returns false, leaving the target as it was and no temporary file, when
  // anything fails. Call at most once.
  virtual bool Commit() = 0;
};

// Starts replacing the file at `path`. Returns nullptr, leaving everything as
// it was, for the empty path, a missing folder, a folder in the way, an
// existing file that is read-only (no write permission bit set, also when
// running as root) or not writable, and a temporary file that cannot be
// created.
std::unique_ptr<FileReplacement> CreateFileReplacement(std::string_view path);

// How MoveToNewName ends.
enum class MoveResult {
  kMoved,      // `from` is now at `to`
  kNameTaken,  // something exists at `to`; nothing was changed
  kFailed      // anything else; nothing was changed
};

// Moves the file or folder `from` to the path `to` on the same volume,
// unless something exists at `to`: an existing file or folder is never
// replaced, not even one that appears while the move is under way, for the
// test and the move are one step (on Linux renameat2 with RENAME_NOREPLACE,
// or on a file system without it a second link for a file, and for a folder
// an empty folder made at `to` first; on Windows MoveFileExW without
// MOVEFILE_REPLACE_EXISTING).
MoveResult MoveToNewName(std::string_view from, std::string_view to);

// Creates a new, empty folder in the folder `folder`, with mode 0777 less
// the umask, under a temporary name that does not depend on what it is for
// and that no other job or program run takes at the same time. Returns its
// path, or nullopt when it cannot be created.
std::optional<std::string> CreateTemporaryFolder(std::string_view folder);

// Removes the folder `folder` and the files directly in it: a temporary
// folder that a job gives up. True when it is gone. A subfolder is not
// removed, and keeps the folder there.
bool RemoveFolderWithFiles(std::string_view folder);

// True for an existing file or folder that `path` names exactly: no
// character is a wildcard. On Linux "*" and "?" are ordinary characters of a
// name; on Windows a path with a character that no file name can hold
// (< > : " | ? * and the control characters; ":" after a drive letter aside)
// names no file. False for the empty path and on every failure.
bool FileExists(std::string_view path);

// Orders the paths `a` and `b` (texts) as the file system tells names apart:
// 0 when they name the same file, else below or above 0. On Linux byte for
// byte; on Windows without case, for every letter that has one ("Über" and
// "über", "Жук" and "жук", "Ｎote" and "ｎote" are one name), as the system
// compares file names (CompareStringOrdinal, ignoring case). Says nothing of
// "." or "..", links or different spellings of one folder.
int CompareFileNames(std::string_view a, std::string_view b);

// Returns the names of the entries directly inside the folder `folder` that
// are not folders, as texts in the program's code page, in no particular
// order. A symbolic link counts as what it points to, so links to folders are
// left out, while FIFOs, devices, sockets and dangling links are listed: a
// user sees them among the files, and a job that cannot read one must say so
// rather than pass over it. nullopt when the folder cannot be listed whole:
// a missing or unreadable folder, the empty path, an error part-way.
std::optional<std::vector<std::string>> ListFiles(std::string_view folder);

// Returns the name that the folder `folder` goes by, made a valid file name
// with ValidFileName: its last path part (trailing separators passed over;
// a last part "." or ".." is resolved to the folder that it stands for).
// A root folder has none, and is named instead: on Linux "/" is "根目录"; on
// Windows a drive's root ("E:\", "E:") by its volume label, or when it has
// none or cannot be asked, by its letter, in upper case, and "盘" ("E盘"); a
// network share's root ("\\server\share") by the share's name. The result
// is a text in the program's code page.
std::string FolderName(std::string_view folder);

// The operations above that the conversion jobs use, behind one interface,
// so that tests can hold files in memory or make any call fail.
// LocalFileSystem() gives the system's files through the functions above.
class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  virtual std::unique_ptr<SequentialFile> OpenSequentialFile(std::string_view path) = 0;
  virtual std::unique_ptr<FileReplacement> CreateFileReplacement(std::string_view path) = 0;
  virtual bool FileExists(std::string_view path) = 0;
  virtual std::optional<std::vector<std::string>> ListFiles(std::string_view folder) = 0;
  virtual MoveResult MoveToNewName(std::string_view from, std::string_view to) = 0;
  virtual std::optional<std::string> CreateTemporaryFolder(std::string_view folder) = 0;
  virtual bool RemoveFolderWithFiles(std::string_view folder) = 0;
};

FileSystem& LocalFileSystem();

// Returns the folder that holds the running program, without a trailing
// separator (the empty text for a program in "/", "C:" for one in "C:\").
// Fixed at the first call.
std::string RunDirectory();

// Makes RunDirectory() return `directory` from now on. For start-up and tests.
void SetRunDirectory(std::string directory);

// True when the running program may create files in the folder `path`, as
// the system decides for a write: for root, in every folder of a file system
// that is not read-only. The empty path names "/", as RunDirectory() does.
// False for a missing folder, a file, and on every failure.
bool FolderIsWritable(std::string_view path);

// Creates the folder `path` and the missing folders above it, each with mode
// 0777 less the umask. True when `path` is a folder afterwards, also when it
// already was one.
bool CreateFolders(std::string_view path);

// True when `a` and `b` name the same existing folder, also through symbolic
// links. The empty path names "/".
bool IsSameFolder(std::string_view a, std::string_view b);

}  // namespace textops

#endif  // TEXTOPS_FILES_H_
