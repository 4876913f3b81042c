/*
 * Turns a pipe-separated filter into name filters. Split cuts it into description and pattern
 * pieces, and each pattern piece is cut again on semicolons. The patterns are joined in brackets
 * and appended to the description, unless it already ends with them.
 */
#include "ui/file_filter.h"

namespace ui {
namespace {

// Empty pieces are kept and at least one is always returned, so "a||" gives "a", "" and "".
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace

std::vector<std::string> NameFilters(std::string_view filter) {
  std::vector<std::string> filters;
  if (filter.empty()) return filters;
  const std::vector<std::string_view> pieces = Split(filter, '|');
  // Pieces are read two at a time, so an odd last piece (a description with no pattern) is
  // dropped.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    const std::string_view description = pieces[i];
    std::string patterns;
    for (std::string_view pattern : Split(pieces[i + 1], ';')) {
      if (pattern.empty()) continue;
      if (!patterns.empty()) patterns += ' ';
      patterns += pattern;
    }
    if (patterns.empty()) continue;
    const std::string bracketed = "(" + patterns + ")";
    if (description.ends_with(bracketed)) {
      filters.emplace_back(description);
    } else if (description.empty()) {
      filters.push_back(bracketed);
    } else {
      filters.push_back(std::string(description) + " " + bracketed);
    }
  }
  return filters;
}

}  // namespace ui
