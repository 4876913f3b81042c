#include "conversion/template_job.h"

#include <memory>

#include "conversion/template_document.h"
#include "conversion/text_file_lines.h"
#include "textops/codepage.h"
#include "textops/paths.h"

namespace conversion {

TemplateJob::TemplateJob(std::string_view name, size_t piece_size)
    : name_(name),
      output_(textops::JoinPath(textops::RunDirectory(), name_ + ".rux")),
      piece_size_(piece_size) {}

bool TemplateJob::AddEntry(textops::SequentialFile& input, std::string_view entry_name) {
  bool in_entry = false;
  const auto take_line_part = [&](std::string_view part, bool line_ends) {
    if (!in_entry) {
      if (!writer_ && !StartFile()) return false;
      AppendEntryHead(writer_->document(), textops::TextToUtf8(entry_name));
      in_entry = true;
    }
    return writer_->AppendLinePart(part, line_ends);
  };
  failed_ = ReadTextFileLines(input, take_line_part, piece_size_) != LinesResult::kRead;
  if (!failed_ && in_entry) AppendEntryTail(writer_->document());
  return !failed_;
}

bool TemplateJob::StartFile() {
  std::unique_ptr<textops::FileReplacement> file = textops::CreateFileReplacement(output_);
  if (!file) return false;
  writer_.emplace(std::move(file), piece_size_);
  AppendTemplateHead(writer_->document(), textops::TextToUtf8(name_));
  return true;
}

bool TemplateJob::Finish(std::string_view no_lines_message, std::string& message) {
  if (!failed_ && !writer_) {
    message = textops::Utf8ToText(no_lines_message);
    return false;
  }
  bool written = false;
  if (!failed_) {
    AppendTemplateTail(writer_->document());
    written = writer_->Commit();
  }
  if (!written) {
    message = name_ + textops::Utf8ToText(".rux文件写入失败。");
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output_;
  return true;
}

}  // namespace conversion
