#include "conversion/conversion_job.h"

#include <memory>

#include "conversion/template_job.h"
#include "textops/paths.h"

namespace conversion {

bool ConvertTextFile(std::string_view path, std::string& message) {
  if (!textops::FileExists(path)) return false;
  const std::unique_ptr<textops::SequentialFile> input = textops::OpenSequentialFile(path);
  return ConvertOpenedTextFile(input.get(), textops::FileNameWithoutExtension(path), message);
}

bool ConvertOpenedTextFile(textops::SequentialFile* input, std::string_view name,
                           std::string& message, size_t piece_size) {
  TemplateJob job(name, piece_size);
  if (input != nullptr) job.AddEntry(*input, name);
  return job.Finish("该txt文件内容为空，或太少。", message);
}

}  // namespace conversion
