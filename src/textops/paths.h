// The parts of a path. On Linux the separator is "/" and a backslash is an
// ordinary character of a name; on Windows the separator is "\", and "/" is
// accepted as one too. The file-name part is what follows the last separator
// (the whole path when it has none).
#ifndef TEXTOPS_PATHS_H_
#define TEXTOPS_PATHS_H_

#include <string>
#include <string_view>

namespace textops {

// The separator that the program puts between a folder and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Returns the extension of the file-name part of `path`: from its last dot to
// its end, dot included, case kept. Empty when the file-name part has no dot.
// "/a/x.tar.txt" gives ".txt", "/a/.txt" gives ".txt", "/a.b/notes" gives "".
std::string_view FileExtension(std::string_view path);

// Returns the file-name part of `path` without its extension. Empty when the
// path ends in a separator. "/a/x.tar.txt" gives "x.tar", "/a/.txt" gives "",
// "/a/readme" gives "readme", "/a/notes." gives "notes".
std::string_view FileNameWithoutExtension(std::string_view path);

// Returns `folder`, the separator and `name`; no separator is added when
// `folder` ends with one already (a root folder).
std::string JoinPath(std::string_view folder, std::string_view name);

// Returns the last part of `path`, the name of the file or folder it names;
// trailing separators are passed over. "/a/notes/" and "/a/notes" give "notes",
// "/a/x.tar" gives "x.tar", "/" gives "".
std::string_view LastPathPart(std::string_view path);

// Returns `name` made usable as the name of a file on this platform: each
// character that a file name cannot hold becomes "_". On Linux that is "/";
// on Windows the control characters and < > : " / \ | ? *, and a name that
// Windows keeps for a device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in
// any case, alone or before a dot) gets a "_" after that part. Two-byte
// characters stay whole, also where their second byte has the value of "\"
// or "|". "." and ".." name folders on every platform and become "_" and
// "__". Every other name is returned as it is.
std::string ValidFileName(std::string_view name);

// Returns `name` made a file name that every platform takes, the same on
// every platform: ValidFileName by the rules of Windows, and besides each
// trailing dot or space becomes "_" (Windows would drop them). For names that
// come from inside a file, such as a template's titles: the result holds no
// separator and is neither "." nor "..", so it names an entry of the folder
// that it is joined to. "a/b" gives "a_b", "../x" gives ".._x", "CON" gives
// "CON_", "x. " gives "x__".
std::string PortableFileName(std::string_view name);

// True when the extension of `path` is exactly ".txt", in lower case: the
// names that the program takes as text files. "notes.TXT" and
// "notes.txt.bak" give false, "x.tar.txt" and ".txt" give true.
bool HasTextFileExtension(std::string_view path);

// True when the extension of `path` is exactly ".rux", in lower case: the
// names that the program takes as template files, as HasTextFileExtension
// does for text files.
bool HasTemplateFileExtension(std::string_view path);

}  // namespace textops

#endif  // TEXTOPS_PATHS_H_
