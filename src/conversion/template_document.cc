#include "conversion/template_document.h"

#include <array>

namespace conversion {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What a byte of UTF-8 needs when it goes into the document. A parser reads
// a CR in text as LF, and TAB, LF and CR in an attribute as spaces, so these
// go in as references too.
enum class ByteKind : unsigned char {
  kPlain,
  kMarkup,
  kAttributeMarkup,  // markup only in a title
  kForbidden,
  kMaybeNonCharacter,
};

constexpr std::array<ByteKind, 256> MakeByteKinds() {
  std::array<ByteKind, 256> kinds{};
  for (int byte = 0; byte < 0x20; ++byte) kinds[byte] = ByteKind::kForbidden;
  kinds['&'] = kinds['<'] = kinds['>'] = kinds['\r'] = ByteKind::kMarkup;
  kinds['"'] = kinds['\t'] = kinds['\n'] = ByteKind::kAttributeMarkup;
  kinds[0xEF] = ByteKind::kMaybeNonCharacter;  // U+FFFE and U+FFFF start with EF
  return kinds;
}
constexpr std::array<ByteKind, 256> kByteKinds = MakeByteKinds();

std::string_view Reference(char markup) {
  switch (markup) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return "&quot;";
  }
}

bool IsNonCharacterAt(std::string_view text, size_t i) {
  return text.size() - i >= 3 && text[i + 1] == '\xBF' &&
         (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}

// Appends `text` to `out` as character data, or as an attribute value when
// `in_attribute`.
void AppendEscaped(std::string& out, std::string_view text, bool in_attribute) {
  size_t run_start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const ByteKind kind = kByteKinds[static_cast<unsigned char>(text[i])];
    if (kind == ByteKind::kPlain) continue;
    if (kind == ByteKind::kAttributeMarkup && !in_attribute) continue;
    if (kind == ByteKind::kMaybeNonCharacter && !IsNonCharacterAt(text, i)) continue;
    out.append(text, run_start, i - run_start);
    if (kind == ByteKind::kMarkup || kind == ByteKind::kAttributeMarkup) {
      out.append(Reference(text[i]));
    } else {
      out.append(kReplacement);
      if (kind == ByteKind::kMaybeNonCharacter) i += 2;
    }
    run_start = i + 1;
  }
  out.append(text, run_start);
}

}  // namespace

void AppendContentLine(std::string& content, std::string_view line) {
  content.append("<content>");
  AppendEscaped(content, line, /*in_attribute=*/false);
  content.append("</content>\r\n");
}

std::string BuildEntry(std::string_view title, std::string_view content) {
  std::string entry;
  entry.reserve(content.size() + title.size() + 32);
  entry.append("<entry title=\"");
  AppendEscaped(entry, title, /*in_attribute=*/true);
  entry.append("\">").append(kCrLf).append(content).append("</entry>").append(kCrLf);
  return entry;
}

std::string BuildTemplateDocument(std::string_view entry, std::string_view title) {
  std::string document;
  document.reserve(entry.size() + title.size() + 80);
  document.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").append(kCrLf);
  document.append("<template title=\"");
  AppendEscaped(document, title, /*in_attribute=*/true);
  document.append("\">").append(kCrLf).append(entry).append("</template>");
  return document;
}

}  // namespace conversion
