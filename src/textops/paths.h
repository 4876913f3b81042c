// The parts of a path. The separator is "/"; the file-name part is what
// follows the last "/" (the whole path when it has none).
#ifndef TEXTOPS_PATHS_H_
#define TEXTOPS_PATHS_H_

#include <string_view>

namespace textops {

// Returns the extension of the file-name part of `path`: from its last dot to
// its end, dot included, case kept. Empty when the file-name part has no dot.
// "/a/x.tar.txt" gives ".txt", "/a/.txt" gives ".txt", "/a.b/notes" gives "".
std::string_view FileExtension(std::string_view path);

// Returns the file-name part of `path` without its extension. Empty when the
// path ends in "/". "/a/x.tar.txt" gives "x.tar", "/a/.txt" gives "",
// "/a/readme" gives "readme", "/a/notes." gives "notes".
std::string_view FileNameWithoutExtension(std::string_view path);

// Returns the last part of `path`, the name of the file or folder it names;
// trailing "/" are passed over. "/a/notes/" and "/a/notes" give "notes",
// "/a/x.tar" gives "x.tar", "/" gives "".
std::string_view LastPathPart(std::string_view path);

// True when the extension of `path` is exactly ".txt", in lower case: the
// names that the program takes as text files. "notes.TXT" and
// "notes.txt.bak" give false, "x.tar.txt" and ".txt" give true.
bool HasTextFileExtension(std::string_view path);

}  // namespace textops

#endif  // TEXTOPS_PATHS_H_
