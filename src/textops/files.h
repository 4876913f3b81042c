// Files, named by paths in the program's code page. Paths cross to the system
// as UTF-8. Failures are reported only through the results.
#ifndef TEXTOPS_FILES_H_
#define TEXTOPS_FILES_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace textops {

// True for an existing file or folder. When the file-name part of `path`
// holds "*" (any run of characters) or "?" (one character), true when an entry
// of that folder matches; no other character is a wildcard. False for the
// empty path and on every failure.
bool FileExists(std::string_view path);

// Returns the names of the regular files directly inside the folder
// `folder`, as texts in the program's code page, in no particular order. A
// symbolic link counts as what it points to. Subfolders, FIFOs, devices,
// sockets and dangling links are left out. Empty for a missing or unreadable
// folder and for the empty path.
std::vector<std::string> ListFiles(std::string_view folder);

// Returns the whole content of the regular file at `path`. Gives the empty
// string for a missing file, a folder or any other non-regular file, a file
// that cannot be opened or read, and the empty path.
std::string ReadWholeFile(std::string_view path);

// Replaces the file at `path` by the concatenation of `parts`, atomically: the
// bytes go to a new temporary file in the same folder, which is flushed to
// disk and renamed over `path`. Returns true when the file was written.
// Gives false, and leaves any earlier file at `path` exactly as it was and no
// temporary file behind, for the empty path, a missing folder, a folder in
// the way, an existing file that is read-only (no write permission bit set,
// also when running as root) or not writable, and any failed write.
// A new file gets mode 0666 less the umask; a replaced file keeps its
// permission bits.
bool WriteWholeFile(std::string_view path, std::initializer_list<std::string_view> parts);

// Deletes the file at `path`; a read-only file (no write permission bit set)
// stays. Failures are ignored.
void RemoveFile(std::string_view path);

// Returns the folder that holds the running program, without a trailing "/"
// (the empty text for a program in "/"). Fixed at the first call.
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
