// Texts crossing to Windows: the program's texts are in its code page, the
// window definition's in UTF-8, Windows' in UTF-16.
#ifndef UI_WIN32_TEXT_H_
#define UI_WIN32_TEXT_H_

#include <string>
#include <string_view>

namespace ui {

// A text in the program's code page as UTF-16, and back.
std::wstring ToWide(std::string_view text);
std::string FromWide(std::wstring_view wide);

// A UTF-8 text as UTF-16.
std::wstring Utf8ToWide(std::string_view utf8);

}  // namespace ui

#endif  // UI_WIN32_TEXT_H_
