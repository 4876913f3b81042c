#include "conversion/conversion_job.h"

#include "conversion/base64.h"
#include "conversion/template_document.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "textops/text.h"

namespace conversion {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeByteOrderMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeByteOrderMark = "\xFE\xFF";
// Bytes that AppendContentLine adds around each line.
constexpr size_t kContentElementOverhead = 21;
// What follows the last content element of every template document.
constexpr std::string_view kDocumentEnd = "</entry>\r\n</template>";

// Returns the template document titled `title` for the lines of the file
// content `bytes`; empty when it has no line. It is built in one buffer, with
// room for its Base64 text: the document of an empty entry is cut where the
// content elements go, and they are appended there.
std::string TemplateDocument(std::string bytes, std::string_view title) {
  const std::string text = DecodeTextFile(std::move(bytes));
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty()) return std::string();
  std::string document = BuildTemplateDocument(BuildEntry(title, ""), title);
  document.resize(document.size() - kDocumentEnd.size());
  const size_t size =
      document.size() + text.size() + lines.size() * kContentElementOverhead + kDocumentEnd.size();
  document.reserve((size + 2) / 3 * 4);
  for (std::string_view line : lines) AppendContentLine(document, line);
  document.append(kDocumentEnd);
  return document;
}

}  // namespace

std::string DecodeTextFile(std::string bytes) {
  const std::string_view view = bytes;
  if (view.starts_with(kUtf16LeByteOrderMark)) {
    return textops::BytesToText(textops::Utf16ToUtf8(view.substr(2), /*big_endian=*/false));
  }
  if (view.starts_with(kUtf16BeByteOrderMark)) {
    return textops::BytesToText(textops::Utf16ToUtf8(view.substr(2), /*big_endian=*/true));
  }
  std::string text = textops::BytesToText(std::move(bytes));
  if (std::string_view(text).starts_with(kUtf8ByteOrderMark)) {
    text.erase(0, kUtf8ByteOrderMark.size());
  }
  if (textops::IsValidUtf8(text)) return text;
  return textops::TextToUtf8(text);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  return textops::SplitText(text, text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n");
}

bool ConvertTextFile(std::string_view path, std::string& message) {
  if (!textops::FileExists(path)) return false;
  const std::string name(textops::FileNameWithoutExtension(path));
  std::string encoded = TemplateDocument(textops::ReadWholeFile(path), textops::TextToUtf8(name));
  if (encoded.empty()) {
    message = textops::Utf8ToText("该txt文件内容为空，或太少。");
    return false;
  }
  EncodeBase64InPlace(encoded);
  const std::string output = textops::JoinPath(textops::RunDirectory(), name + ".rux");
  if (!textops::WriteWholeFile(output, {encoded})) {
    message = name + textops::Utf8ToText(".rux文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output;
  return true;
}

}  // namespace conversion
