/*
 * Converts between the program's code page and UTF-16 through textops' std::u16string, copying
 * code units into wchar_t strings.
 */
#include "ui/win32_text.h"

#include "textops/codepage.h"

namespace ui {

std::wstring ToWide(std::string_view text) {
  const std::u16string utf16 = textops::TextToUtf16(text);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string FromWide(std::wstring_view wide) {
  return textops::Utf16ToText(std::u16string(wide.begin(), wide.end()));
}

std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(textops::Utf8ToText(utf8)); }

}  // namespace ui
