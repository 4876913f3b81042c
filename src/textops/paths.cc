#include "textops/paths.h"

#include <algorithm>

#include "textops/text.h"

namespace textops {
namespace {

#ifdef _WIN32
// A backslash can be the second byte of a two-byte character (81 5C is 乗),
// so separators are looked for only where the double-byte walk starts a
// character. "/" (0x2F) is never such a second byte.
size_t LastSeparator(std::string_view path) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    if (static_cast<unsigned char>(path[i]) >= 0x80) {
      ++i;
    } else if (path[i] == '\\' || path[i] == '/') {
      last = i;
    }
  }
  return last;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
  size_t end = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (static_cast<unsigned char>(path[i]) >= 0x80) {
      end = std::min(path.size(), ++i + 1);
    } else if (path[i] != '\\' && path[i] != '/') {
      end = i + 1;
    }
  }
  return path.substr(0, end);
}
#else
size_t LastSeparator(std::string_view path) { return path.rfind('/'); }

std::string_view WithoutTrailingSeparators(std::string_view path) {
  const size_t end = path.find_last_not_of('/');
  return end == std::string_view::npos ? std::string_view() : path.substr(0, end + 1);
}
#endif

std::string_view FileNamePart(std::string_view path) {
  const size_t separator = LastSeparator(path);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::string_view FileExtension(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string_view FileNameWithoutExtension(std::string_view path) {
  const std::string_view name = FileNamePart(path);
  return name.substr(0, name.size() - FileExtension(name).size());
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  // A root folder ("/", "C:\\") ends with its separator already.
  if (WithoutTrailingSeparators(folder).size() == folder.size()) path += kPathSeparator;
  path.append(name);
  return path;
}

std::string_view LastPathPart(std::string_view path) {
  return FileNamePart(WithoutTrailingSeparators(path));
}

bool HasTextFileExtension(std::string_view path) {
  return CompareText(FileExtension(path), ".txt") == 0;
}

}  // namespace textops
