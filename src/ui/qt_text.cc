/*
 * Converts texts for Qt: code-page texts pass through UTF-8 on the way in and on the way out,
 * using textops' conversions.
 */
#include "ui/qt_text.h"

#include <QByteArray>

#include "textops/codepage.h"

namespace ui {

QString FromUtf8(std::string_view utf8) {
  // The explicit length lets a string_view that is not null-terminated, or that holds embedded
  // nulls, convert whole.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString ToQString(std::string_view text) { return FromUtf8(textops::TextToUtf8(text)); }

std::string FromQString(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return textops::Utf8ToText(std::string_view(utf8.constData(), utf8.size()));
}

}  // namespace ui
