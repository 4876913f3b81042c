#include "conversion/folder_job.h"

#include <algorithm>

#include "conversion/base64.h"
#include "conversion/conversion_job.h"
#include "conversion/template_document.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "textops/text.h"

namespace conversion {
namespace {

constexpr std::string_view kTemplateEnd = "</template>";
// Bytes that AppendContentLine adds around each line.
constexpr size_t kContentElementOverhead = 21;

// Takes the document piece by piece and keeps only its Base64 text: the
// bytes of a piece that do not fill a group of three wait for the next one.
class Base64Document {
 public:
  void Append(std::string_view bytes) {
    if (!waiting_.empty()) {
      const size_t taken = std::min(bytes.size(), 3 - waiting_.size());
      waiting_.append(bytes.substr(0, taken));
      bytes.remove_prefix(taken);
      if (waiting_.size() < 3) return;
      encoded_.append(EncodeBase64(waiting_));
      waiting_.clear();
    }
    const size_t whole_groups = bytes.size() / 3 * 3;
    encoded_.append(EncodeBase64(bytes.substr(0, whole_groups)));
    waiting_.assign(bytes.substr(whole_groups));
  }

  // Returns the Base64 text of everything appended.
  std::string Finish() && {
    encoded_.append(EncodeBase64(waiting_));
    return std::move(encoded_);
  }

 private:
  std::string encoded_;
  std::string waiting_;  // at most two bytes
};

// Returns the entry element titled `title` for the lines of the file content
// `bytes`; empty when it has no line.
std::string Entry(std::string bytes, std::string_view title) {
  const std::string text = DecodeTextFile(std::move(bytes));
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty()) return std::string();
  std::string content;
  content.reserve(text.size() + lines.size() * kContentElementOverhead);
  for (std::string_view line : lines) AppendContentLine(content, line);
  return BuildEntry(title, content);
}

std::string PathInFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.ends_with('/')) path += '/';
  return path.append(name);
}

}  // namespace

std::vector<std::string> TextFilesIn(std::string_view folder) {
  std::vector<std::string> names = textops::ListFiles(folder);
  std::erase_if(names,
                [](const std::string& name) { return !textops::HasTextFileExtension(name); });
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return textops::CompareText(a, b) < 0;
  });
  return names;
}

bool ConvertTextFolder(std::string_view folder, std::string& message) {
  if (!textops::FileExists(folder)) return false;
  const std::string name(textops::LastPathPart(folder));
  // The template element around no entry, cut where the entries go.
  std::string head = BuildTemplateDocument("", textops::TextToUtf8(name));
  head.resize(head.size() - kTemplateEnd.size());

  Base64Document document;
  document.Append(head);
  bool has_entry = false;
  for (const std::string& file : TextFilesIn(folder)) {
    const std::string entry = Entry(textops::ReadWholeFile(PathInFolder(folder, file)),
                                    textops::TextToUtf8(textops::FileNameWithoutExtension(file)));
    if (entry.empty()) continue;
    document.Append(entry);
    has_entry = true;
  }
  if (!has_entry) {
    message = textops::Utf8ToText("该文件夹中的txt文件内容都为空，或太少。");
    return false;
  }
  document.Append(kTemplateEnd);
  const std::string encoded = std::move(document).Finish();

  const std::string output = textops::RunDirectory() + "/" + name + ".rux";
  if (!textops::WriteWholeFile(output, {encoded})) {
    message = name + textops::Utf8ToText(".rux文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output;
  return true;
}

}  // namespace conversion
