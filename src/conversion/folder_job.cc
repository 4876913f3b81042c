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
constexpr std::string_view kEntryEnd = "</entry>\r\n";
// Bytes that AppendContentLine adds around each line.
constexpr size_t kContentElementOverhead = 21;

// Takes the document piece by piece and keeps only its Base64 text. A piece
// is built in one buffer that is used again for the next one; its bytes that
// do not fill a group of three wait there for the next piece.
class Base64Document {
 public:
  // The buffer that the next piece goes into, after the waiting bytes.
  std::string& piece() { return piece_; }

  // Encodes the whole groups of three of the piece onto the Base64 text.
  void EncodePiece() {
    const size_t whole_groups = piece_.size() / 3 * 3;
    const std::string waiting = piece_.substr(whole_groups);  // at most two bytes
    piece_.resize(whole_groups);
    EncodeBase64InPlace(piece_);
    encoded_.append(piece_);
    piece_.assign(waiting);
  }

  // Makes room for the whole document as far as `parts_done` of its `parts`
  // foretell it, and a quarter more: reserved memory costs nothing until it
  // is written, while a buffer that grows by copying needs twice the memory
  // for a moment.
  void Foresee(size_t parts_done, size_t parts) {
    const size_t foreseen = encoded_.size() / parts_done * parts / 4 * 5;
    if (encoded_.capacity() < foreseen) encoded_.reserve(foreseen);
  }

  // Returns the Base64 text of everything appended.
  std::string Finish() && {
    EncodeBase64InPlace(piece_);
    encoded_.append(piece_);
    return std::move(encoded_);
  }

 private:
  std::string encoded_;
  std::string piece_;
};

// Appends to `out` the entry element titled `title` for the lines of the file
// content `bytes`. Returns false, and appends nothing, when it has no line.
bool AppendEntry(std::string& out, std::string bytes, std::string_view title) {
  const std::string text = DecodeTextFile(std::move(bytes));
  const std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty()) return false;
  const std::string entry = BuildEntry(title, "");
  const size_t size =
      out.size() + entry.size() + text.size() + lines.size() * kContentElementOverhead;
  out.reserve((size + 2) / 3 * 4);  // room for its Base64 too
  out.append(entry, 0, entry.size() - kEntryEnd.size());
  for (std::string_view line : lines) AppendContentLine(out, line);
  out.append(kEntryEnd);
  return true;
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
  Base64Document document;
  // The document head: the template element around no entry, cut where the
  // entries go.
  std::string& head = document.piece();
  head = BuildTemplateDocument("", textops::TextToUtf8(name));
  head.resize(head.size() - kTemplateEnd.size());
  bool has_entry = false;
  const std::vector<std::string> files = TextFilesIn(folder);
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    if (!AppendEntry(document.piece(), textops::ReadWholeFile(textops::JoinPath(folder, file)),
                     textops::TextToUtf8(textops::FileNameWithoutExtension(file)))) {
      continue;
    }
    document.EncodePiece();
    document.Foresee(i + 1, files.size());
    has_entry = true;
  }
  if (!has_entry) {
    message = textops::Utf8ToText("该文件夹中的txt文件内容都为空，或太少。");
    return false;
  }
  document.piece().append(kTemplateEnd);
  const std::string encoded = std::move(document).Finish();

  const std::string output = textops::JoinPath(textops::RunDirectory(), name + ".rux");
  if (!textops::WriteWholeFile(output, {encoded})) {
    message = name + textops::Utf8ToText(".rux文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output;
  return true;
}

}  // namespace conversion
