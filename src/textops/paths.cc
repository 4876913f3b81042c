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

bool IsForbiddenOnWindows(char byte) {
  return static_cast<unsigned char>(byte) < 0x20 ||
         std::string_view("<>:\"/\\|?*").find(byte) != std::string_view::npos;
}

// True when `base`, the part of a name before its first dot, names one of
// the devices that Windows finds under any folder (trailing spaces do not
// count: "nul .txt" is the device too).
bool IsDeviceName(std::string_view base) {
  base = base.substr(0, base.find_last_not_of(' ') + 1);
  const std::string upper = ToUpperCase(base);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// ValidFileName by the rules of Windows (`windows`) or of Linux.
std::string ValidFileNameFor(std::string_view name, bool windows) {
  if (name == "." || name == "..") return std::string(name.size(), '_');
  std::string valid(name);
  for (size_t i = 0; i < valid.size(); ++i) {
    if (static_cast<unsigned char>(valid[i]) >= 0x80) {
      ++i;  // the second byte belongs to the same character
    } else if (windows ? IsForbiddenOnWindows(valid[i]) : valid[i] == '/') {
      valid[i] = '_';
    }
  }
  const size_t base_end = std::min(valid.find('.'), valid.size());
  if (windows && IsDeviceName(std::string_view(valid).substr(0, base_end))) {
    valid.insert(valid.begin() + static_cast<std::ptrdiff_t>(base_end), '_');
  }
  return valid;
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

std::string ValidFileName(std::string_view name) {
#ifdef _WIN32
  return ValidFileNameFor(name, /*windows=*/true);
#else
  return ValidFileNameFor(name, /*windows=*/false);
#endif
}

std::string PortableFileName(std::string_view name) {
  std::string portable = ValidFileNameFor(name, /*windows=*/true);
  // Windows drops them from a name. Neither is ever the second byte of a
  // character.
  for (size_t end = portable.size();
       end > 0 && (portable[end - 1] == '.' || portable[end - 1] == ' '); --end) {
    portable[end - 1] = '_';
  }
  return portable;
}

bool HasTextFileExtension(std::string_view path) {
  return CompareText(FileExtension(path), ".txt") == 0;
}

bool HasTemplateFileExtension(std::string_view path) {
  return CompareText(FileExtension(path), ".rux") == 0;
}

}  // namespace textops
