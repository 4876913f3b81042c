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

// True when the extension of `path` is exactly ".txt", in lower case: the
// names that the program takes as text files. "notes.TXT" and
// "notes.txt.bak" give false, "x.tar.txt" and ".txt" give true.
bool HasTextFileExtension(std::string_view path);

}  // namespace textops

#endif  // TEXTOPS_PATHS_H_
