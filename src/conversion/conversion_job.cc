/*
 * Opens one text file and feeds it to a TemplateJob as its single entry, named after the file; the
 * job then writes the template and sets the message.
 */
#include "conversion/conversion_job.h"

#include <memory>

#include "conversion/template_job.h"
#include "textops/paths.h"

namespace conversion {

bool ConvertTextFile(std::string_view path, std::string& message, const JobSettings& settings) {
  // A missing file returns false before any job exists, so the message stays as it was.
  if (!settings.files->FileExists(path)) return false;
  const std::unique_ptr<textops::SequentialFile> input = settings.files->OpenSequentialFile(path);
  return ConvertOpenedTextFile(input.get(), path, message, settings);
}

bool ConvertOpenedTextFile(textops::SequentialFile* input, std::string_view path,
                           std::string& message, const JobSettings& settings) {
  const std::string_view name = textops::FileNameWithoutExtension(path);
  TemplateJob job(name, settings);
  if (input == nullptr) {
    job.FailToRead(path);
  } else {
    // Each byte is counted twice, so a 100-byte file gives a total of 200.
    if (settings.progress != nullptr) settings.progress->total = 2 * input->Size();
    job.AddEntry(*input, path, name);
  }
  return job.Finish("该txt文件内容为空，或太少。", message);
}

}  // namespace conversion
