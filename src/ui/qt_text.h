// Texts crossing to Qt: the program's texts are in its code page, the
// window definition's in UTF-8, Qt's in UTF-16.
#ifndef UI_QT_TEXT_H_
#define UI_QT_TEXT_H_

#include <QString>
#include <string>
#include <string_view>

namespace ui {

// A text in the program's code page as a QString, and back.
QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

// A UTF-8 text as a QString.
QString FromUtf8(std::string_view utf8);

}  // namespace ui

#endif  // UI_QT_TEXT_H_
