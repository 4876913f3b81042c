// The open-file dialog's filter, from the window definition's
// "description|pattern|description|pattern..." form into the
// "description (pattern pattern)" form of Qt and most Unix toolkits.
#ifndef UI_FILE_FILTER_H_
#define UI_FILE_FILTER_H_

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One name filter per description and pattern pair. Patterns separated by
// ";" become separated by spaces; a description that already ends with its
// patterns in brackets is kept as it is ("Txt文件(*.txt)|*.txt" gives
// "Txt文件(*.txt)"), any other gets them appended ("Text|*.txt;*.md" gives
// "Text (*.txt *.md)"). A description without a pattern is dropped; the
// empty filter gives no filter.
std::vector<std::string> NameFilters(std::string_view filter);

}  // namespace ui

#endif  // UI_FILE_FILTER_H_
