#include "conversion/conversion_job.h"

#include <memory>
#include <optional>

#include "conversion/template_document.h"
#include "conversion/template_file.h"
#include "textops/codepage.h"
#include "textops/paths.h"

namespace conversion {

bool ConvertTextFile(std::string_view path, std::string& message) {
  if (!textops::FileExists(path)) return false;
  const std::unique_ptr<textops::SequentialFile> input = textops::OpenSequentialFile(path);
  return ConvertOpenedTextFile(input.get(), textops::FileNameWithoutExtension(path), message);
}

bool ConvertOpenedTextFile(textops::SequentialFile* input, std::string_view name,
                           std::string& message, size_t piece_size) {
  const std::string title = textops::TextToUtf8(name);
  const std::string output = textops::RunDirectory() + "/" + std::string(name) + ".rux";
  // The template file is started with the first line, so that a text
  // without lines writes nothing.
  std::optional<TemplateFileWriter> writer;
  const auto take_line_part = [&](std::string_view part, bool line_ends) {
    if (!writer) {
      std::unique_ptr<textops::FileReplacement> file = textops::CreateFileReplacement(output);
      if (!file) return false;
      writer.emplace(std::move(file), piece_size);
      AppendTemplateHead(writer->document(), title);
      AppendEntryHead(writer->document(), title);
    }
    return writer->AppendLinePart(part, line_ends);
  };
  const LinesResult read =
      input != nullptr ? ReadTextFileLines(*input, take_line_part, piece_size) : LinesResult::kRead;
  if (read == LinesResult::kRead && !writer) {
    message = textops::Utf8ToText("该txt文件内容为空，或太少。");
    return false;
  }
  bool written = false;
  if (read == LinesResult::kRead) {
    AppendEntryTail(writer->document());
    AppendTemplateTail(writer->document());
    written = writer->Commit();
  }
  if (!written) {
    message = std::string(name) + textops::Utf8ToText(".rux文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output;
  return true;
}

}  // namespace conversion
