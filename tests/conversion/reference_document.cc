#include "reference_document.h"

#include <vector>

#include "conversion/template_document.h"
#include "textops/big5_evidence.h"
#include "textops/codepage.h"
#include "textops/text.h"

namespace testing_support {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The file content as UTF-8, up to its first NUL character: UTF-16 after its
// byte-order mark, UTF-8 when it is valid UTF-8, else Big5 or GB18030 as its
// two-byte characters say.
std::string DecodeTextFile(std::string bytes) {
  const std::string_view view = bytes;
  if (view.starts_with("\xFF\xFE")) {
    return textops::BytesToText(textops::Utf16ToUtf8(view.substr(2), /*big_endian=*/false));
  }
  if (view.starts_with("\xFE\xFF")) {
    return textops::BytesToText(textops::Utf16ToUtf8(view.substr(2), /*big_endian=*/true));
  }
  std::string text = textops::BytesToText(std::move(bytes));
  if (std::string_view(text).starts_with(kUtf8ByteOrderMark)) {
    text.erase(0, kUtf8ByteOrderMark.size());
  }
  if (textops::IsValidUtf8(text)) return text;
  textops::TwoByteCounter two_byte;
  two_byte.Count(text);
  return textops::ReadsAsBig5(two_byte.counts()) ? textops::Big5ToUtf8(text)
                                                 : textops::TextToUtf8(text);
}

}  // namespace

std::string ReferenceDocument(std::string bytes, std::string_view title) {
  const std::string text = DecodeTextFile(std::move(bytes));
  const std::vector<std::string_view> lines =
      textops::SplitText(text, text.find("\r\n") != std::string::npos ? "\r\n" : "\n");
  if (lines.empty()) return std::string();
  std::string document;
  conversion::AppendTemplateHead(document, title);
  conversion::AppendEntryHead(document, title);
  for (std::string_view line : lines) conversion::AppendContentLine(document, line);
  conversion::AppendEntryTail(document);
  conversion::AppendTemplateTail(document);
  return document;
}

}  // namespace testing_support
