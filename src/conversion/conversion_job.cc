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

// Returns the content elements of every line of the file content `bytes`;
// empty when it has no line.
std::string ContentElements(std::string bytes) {
  const std::string text = DecodeTextFile(std::move(bytes));
  const std::vector<std::string_view> lines = SplitLines(text);
  std::string content;
  content.reserve(text.size() + lines.size() * kContentElementOverhead);
  for (std::string_view line : lines) AppendContentLine(content, line);
  return content;
}

// Returns the Base64 text of the template document of `content`. Each
// intermediate value is released as soon as the next one is built.
std::string EncodedDocument(std::string content, std::string_view title) {
  std::string entry = BuildEntry(title, content);
  std::string().swap(content);
  std::string document = BuildTemplateDocument(entry, title);
  std::string().swap(entry);
  return EncodeBase64(document);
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
  return textops::IsValidUtf8(text) ? text : textops::TextToUtf8(text);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  return textops::SplitText(text, text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n");
}

bool ConvertTextFile(std::string_view path, std::string& message) {
  if (!textops::FileExists(path)) return false;
  const std::string name(textops::FileNameWithoutExtension(path));
  std::string content = ContentElements(textops::ReadWholeFile(path));
  if (content.empty()) {
    message = textops::Utf8ToText("该txt文件内容为空，或太少。");
    return false;
  }
  const std::string encoded = EncodedDocument(std::move(content), textops::TextToUtf8(name));
  const std::string output = textops::RunDirectory() + "/" + name + ".rux";
  if (!textops::WriteWholeFile(output, {encoded})) {
    message = name + textops::Utf8ToText(".rux文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output;
  return true;
}

}  // namespace conversion
