#include "conversion/folder_job.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "conversion/template_document.h"
#include "conversion/template_file.h"
#include "conversion/text_file_lines.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "textops/text.h"

namespace conversion {
namespace {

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
  const std::string output = textops::RunDirectory() + "/" + name + ".rux";
  // The template file is started with the first line of any file, and an
  // entry with the first line of its file, so that files without lines give
  // no entry and a folder without lines writes nothing.
  std::optional<TemplateFileWriter> writer;
  bool read = true;
  for (const std::string& file : TextFilesIn(folder)) {
    const std::unique_ptr<textops::SequentialFile> input =
        textops::OpenSequentialFile(PathInFolder(folder, file));
    if (!input) continue;
    bool in_entry = false;
    const auto take_line_part = [&](std::string_view part, bool line_ends) {
      if (!writer) {
        std::unique_ptr<textops::FileReplacement> replacement =
            textops::CreateFileReplacement(output);
        if (!replacement) return false;
        writer.emplace(std::move(replacement), kTextFilePieceSize);
        AppendTemplateHead(writer->document(), textops::TextToUtf8(name));
      }
      if (!in_entry) {
        AppendEntryHead(writer->document(),
                        textops::TextToUtf8(textops::FileNameWithoutExtension(file)));
        in_entry = true;
      }
      return writer->AppendLinePart(part, line_ends);
    };
    read = ReadTextFileLines(*input, take_line_part) == LinesResult::kRead;
    if (!read) break;
    if (in_entry) AppendEntryTail(writer->document());
  }
  if (read && !writer) {
    message = textops::Utf8ToText("该文件夹中的txt文件内容都为空，或太少。");
    return false;
  }
  bool written = false;
  if (read) {
    AppendTemplateTail(writer->document());
    written = writer->Commit();
  }
  if (!written) {
    message = name + textops::Utf8ToText(".rux文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output;
  return true;
}

}  // namespace conversion
