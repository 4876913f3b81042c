#include "conversion/restore_job.h"

#include <memory>
#include <optional>

#include "conversion/template_reader.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"

namespace conversion {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kTextExtension = ".txt";
// The names tried for one file or folder before the job gives up.
constexpr int kMostNames = 10000;

// The `number`th name for `base` (counting from 1): "名称.txt", then
// "名称 (2).txt", "名称 (3).txt", as file managers do.
std::string NumberedName(std::string_view base, int number, std::string_view extension) {
  std::string name(base);
  if (number > 1) name += " (" + std::to_string(number) + ")";
  return name.append(extension);
}

// Moves the file or folder `from` into `folder` under the first free name
// for `base` and `extension`, and returns its path; nullopt when the move
// fails.
std::optional<std::string> MoveToFreeName(textops::FileSystem& files, std::string_view from,
                                          std::string_view folder, std::string_view base,
                                          std::string_view extension) {
  for (int number = 1; number <= kMostNames; ++number) {
    const std::string path = textops::JoinPath(folder, NumberedName(base, number, extension));
    if (files.FileExists(path)) continue;
    switch (files.MoveToNewName(from, path)) {
      case textops::MoveResult::kMoved:
        return path;
      case textops::MoveResult::kNameTaken:
        continue;  // taken meanwhile
      case textops::MoveResult::kFailed:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// Reads the template file at `path` into `visitor`. Returns the result, with
// `message` set for a file that cannot be opened, read or taken, or a stop
// (a missing file leaves it as it was).
TemplateReadResult ReadTemplateAt(std::string_view path, TemplateVisitor& visitor,
                                  std::string& message, const JobSettings& settings) {
  textops::FileSystem& files = *settings.files;
  if (!files.FileExists(path)) return TemplateReadResult::kReadFailed;
  const std::unique_ptr<textops::SequentialFile> input = files.OpenSequentialFile(path);
  TemplateReadResult result = TemplateReadResult::kReadFailed;
  std::string reason;
  if (input) {
    if (settings.progress != nullptr) settings.progress->total = input->Size();
    const ReadHooks hooks{settings.progress ? &settings.progress->done : nullptr, settings.stop};
    result = ReadTemplateFile(*input, visitor, reason, settings.piece_size, hooks);
  }
  switch (result) {
    case TemplateReadResult::kRefused:
      message = textops::Utf8ToText("该rux文件不是有效的模板文件：" + reason);
      break;
    case TemplateReadResult::kReadFailed:
      message = textops::Utf8ToText("无法读取文件：") + std::string(path);
      break;
    case TemplateReadResult::kCancelled:
      message = textops::Utf8ToText("转换已取消。");
      break;
    case TemplateReadResult::kRead:
    case TemplateReadResult::kStopped:
      break;
  }
  return result;
}

// Writes the entries that the reader tells as text files into a temporary
// folder in the output folder, one file at a time, in pieces; Finish() then
// puts the one file or the folder in its place. What is not put in place
// goes with the writer.
class TextFilesWriter final : public TemplateVisitor {
 public:
  explicit TextFilesWriter(const JobSettings& settings) : settings_(settings) {}
  ~TextFilesWriter() override { Abandon(); }

  bool StartTemplate(std::string_view title) override {
    title_ = title;
    return true;
  }

  bool StartEntry(std::string_view title) override {
    ++entries_;
    if (entries_ == 1) first_entry_titled_like_template_ = title == title_;
    if (!MakeFolder()) return false;
    // Entries of the same name get the next free one, as in any folder.
    const std::string base = textops::PortableFileName(textops::Utf8ToText(title));
    std::string path;
    for (int number = 1; path.empty() || settings_.files->FileExists(path); ++number) {
      if (number > kMostNames) return false;
      path = textops::JoinPath(*folder_, NumberedName(base, number, kTextExtension));
    }
    if (entries_ == 1) first_entry_path_ = path;
    file_ = settings_.files->CreateFileReplacement(path);
    text_ = kByteOrderMark;
    return file_ != nullptr;
  }

  bool AppendToLine(std::string_view piece) override {
    text_.append(piece);
    return text_.size() < settings_.piece_size || WriteText();
  }

  bool EndLine() override {
    text_.append("\r\n");
    return text_.size() < settings_.piece_size || WriteText();
  }

  bool EndEntry() override {
    const bool written = WriteText() && file_->Commit();
    file_.reset();
    return written;
  }

  bool Restart() override {
    Abandon();
    entries_ = 0;
    return true;
  }

  // Puts the text file, or the folder of them, in its place under its first
  // free name, and returns its path; nullopt when that fails.
  std::optional<std::string> Finish() {
    textops::FileSystem& files = *settings_.files;
    if (!MakeFolder()) return std::nullopt;
    if (!IsOneFile()) {
      std::optional<std::string> moved =
          MoveToFreeName(files, *folder_, settings_.output_folder, FolderName(), "");
      if (moved) folder_.reset();
      return moved;
    }
    std::optional<std::string> moved = MoveToFreeName(
        files, first_entry_path_, settings_.output_folder, FileName(), kTextExtension);
    if (moved) Abandon();  // the folder, empty now
    return moved;
  }

  // The name of what the job writes, as far as it can tell from the entries
  // so far: "<title>.txt" for one file, "<title>" for a folder.
  std::string OutputName() const {
    return IsOneFile() ? FileName().append(kTextExtension) : FolderName();
  }

 private:
  // One entry, titled like the template.
  bool IsOneFile() const { return entries_ == 1 && first_entry_titled_like_template_; }
  std::string FileName() const { return textops::PortableFileName(textops::Utf8ToText(title_)); }
  std::string FolderName() const {
    const std::string name = FileName();
    return name.empty() ? textops::Utf8ToText("未命名") : name;
  }

  bool WriteText() {
    const bool written = file_->Append(text_);
    text_.clear();
    return written;
  }

  // Makes the temporary folder, unless it is there. Made with the first
  // entry, so that a failure before the folder can name what the job was
  // writing.
  bool MakeFolder() {
    if (!folder_) folder_ = settings_.files->CreateTemporaryFolder(settings_.output_folder);
    return folder_.has_value();
  }

  // Removes the temporary folder with all that it holds.
  void Abandon() {
    file_.reset();
    if (folder_) settings_.files->RemoveFolderWithFiles(*folder_);
    folder_.reset();
  }

  const JobSettings& settings_;
  std::string title_;                  // UTF-8
  std::optional<std::string> folder_;  // the temporary folder, once made
  int entries_ = 0;
  bool first_entry_titled_like_template_ = false;
  std::string first_entry_path_;
  std::unique_ptr<textops::FileReplacement> file_;  // of the entry under way
  std::string text_;                                // of that entry, not yet written
};

// Counts what the reader tells into a summary.
class SummaryMaker final : public TemplateVisitor {
 public:
  explicit SummaryMaker(TemplateSummary& summary) : summary_(summary) {}

  bool StartTemplate(std::string_view title) override {
    summary_.title = textops::Utf8ToText(title);
    return true;
  }
  bool StartEntry(std::string_view title) override {
    summary_.entries.push_back({.title = textops::Utf8ToText(title), .lines = 0});
    return true;
  }
  bool AppendToLine(std::string_view) override { return true; }
  bool EndLine() override {
    ++summary_.entries.back().lines;
    return true;
  }
  bool EndEntry() override { return true; }
  bool Restart() override {
    summary_ = {};
    return true;
  }

 private:
  TemplateSummary& summary_;
};

}  // namespace

bool RestoreTemplateFile(std::string_view path, std::string& message, const JobSettings& settings) {
  TextFilesWriter writer(settings);
  const TemplateReadResult result = ReadTemplateAt(path, writer, message, settings);
  if (result != TemplateReadResult::kRead && result != TemplateReadResult::kStopped) return false;
  if (settings.stop.stop_requested()) {
    message = textops::Utf8ToText("转换已取消。");
    return false;
  }
  const std::optional<std::string> written =
      result == TemplateReadResult::kRead ? writer.Finish() : std::nullopt;
  if (!written) {
    message = writer.OutputName() + textops::Utf8ToText("文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + *written;
  return true;
}

bool ListTemplateFile(std::string_view path, TemplateSummary& summary, std::string& message,
                      const JobSettings& settings) {
  summary = {};
  SummaryMaker maker(summary);
  return ReadTemplateAt(path, maker, message, settings) == TemplateReadResult::kRead;
}

}  // namespace conversion
