#include "textops/paths.h"

#include "textops/text.h"

namespace textops {
namespace {

std::string_view FileNamePart(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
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

std::string_view LastPathPart(std::string_view path) {
  const size_t end = path.find_last_not_of('/');
  return end == std::string_view::npos ? std::string_view() : FileNamePart(path.substr(0, end + 1));
}

bool HasTextFileExtension(std::string_view path) {
  return CompareText(FileExtension(path), ".txt") == 0;
}

}  // namespace textops
