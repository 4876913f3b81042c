/*
 * Builds one template file from text files. Each AddEntry streams a text file through
 * ReadTextFileContent, and its XML pieces go to a TemplateFileWriter that is created, with the
 * template head, only when the first piece arrives. The first failure is kept in failure_, and
 * every later AddEntry then returns false at once. Finish either ends and commits the document or
 * drops the writer, which abandons the file, and turns the outcome into the user's message.
 */
#include "conversion/template_job.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "conversion/template_document.h"
#include "conversion/text_file_content.h"
#include "textops/codepage.h"
#include "textops/paths.h"
#include "textops/processors.h"

namespace conversion {
namespace {

unsigned Workers(const JobSettings& settings) {
  // A nonzero workers setting wins, else the processor count; either way the result is at most
  // kMostWorkers.
  if (settings.workers != 0) return std::min(settings.workers, kMostWorkers);
  return std::min(textops::ProcessorCount(), kMostWorkers);
}

std::string CancelledMessage() { return textops::Utf8ToText("转换已取消。"); }

}  // namespace

TemplateJob::TemplateJob(std::string_view name, const JobSettings& settings)
    : name_(name),
      settings_(settings),
      output_(textops::JoinPath(settings.output_folder, name_ + ".rux")) {}

bool TemplateJob::AddEntry(textops::SequentialFile& input, std::string_view path,
                           std::string_view entry_name) {
  if (!failure_.empty()) return false;
  bool in_entry = false;
  const auto start_entry = [&] {
    if (!writer_ && !StartFile()) return false;
    AppendEntryHead(writer_->document(), textops::TextToUtf8(entry_name));
    in_entry = true;
    return true;
  };
  const ReadHooks hooks{settings_.progress ? &settings_.progress->done : nullptr, settings_.stop,
                        settings_.start_thread};
  // Before the template file is started, reading the text again costs only
  // the file started for it: the reading may guess at the text's form.
  std::function<void()> restart;
  // Restarting is offered only while no earlier entry has started the file: resetting writer_
  // drops that file with its heads, so the next piece starts a new one through StartFile.
  if (!writer_) {
    restart = [&] {
      writer_.reset();
      in_entry = false;
    };
  }
  // The entry head is written on the first piece, so a file without lines adds neither an entry
  // nor a template file.
  const ReadResult result = ReadTextFileContent(
      input,
      [&](std::string_view xml) { return (in_entry || start_entry()) && writer_->AppendXml(xml); },
      settings_.piece_size, Workers(settings_), hooks, restart, settings_.encoding);
  switch (result) {
    case ReadResult::kRead:
      if (in_entry) AppendEntryTail(writer_->document());
      return true;
    case ReadResult::kReadFailed:
      FailToRead(path);
      return false;
    case ReadResult::kStopped:
      failure_ = name_ + textops::Utf8ToText(".rux文件写入失败。");
      return false;
    case ReadResult::kCancelled:
      failure_ = CancelledMessage();
      return false;
  }
  return false;
}

void TemplateJob::FailToRead(std::string_view path) {
  if (failure_.empty()) failure_ = textops::Utf8ToText("无法读取文件：") + std::string(path);
}

bool TemplateJob::StartFile() {
  std::unique_ptr<textops::FileReplacement> file = settings_.files->CreateFileReplacement(output_);
  if (!file) return false;
  writer_.emplace(std::move(file), settings_.piece_size);
  AppendTemplateHead(writer_->document(), textops::TextToUtf8(name_));
  return true;
}

bool TemplateJob::Finish(std::string_view no_lines_message, std::string& message) {
  // No failure and no writer means that no entry ever had a line.
  if (failure_.empty() && !writer_) {
    message = textops::Utf8ToText(no_lines_message);
    return false;
  }
  if (failure_.empty()) {
    AppendTemplateTail(writer_->document());
    if (!writer_->Commit(settings_.stop)) {
      // A stop that comes during the flush in Commit reads as a cancellation, not as a write
      // failure.
      failure_ = settings_.stop.stop_requested()
                     ? CancelledMessage()
                     : name_ + textops::Utf8ToText(".rux文件写入失败。");
    }
  }
  // Dropping a writer that was not committed abandons its file.
  writer_.reset();
  if (!failure_.empty()) {
    message = failure_;
    return false;
  }
  message = textops::Utf8ToText("文件已保存：") + output_;
  return true;
}

}  // namespace conversion
