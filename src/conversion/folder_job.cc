#include "conversion/folder_job.h"

#include <algorithm>
#include <memory>

#include "conversion/template_job.h"
#include "conversion/text_file_lines.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "textops/text.h"

namespace conversion {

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
  TemplateJob job(textops::LastPathPart(folder), kTextFilePieceSize);
  for (const std::string& file : TextFilesIn(folder)) {
    const std::unique_ptr<textops::SequentialFile> input =
        textops::OpenSequentialFile(textops::JoinPath(folder, file));
    if (input && !job.AddEntry(*input, textops::FileNameWithoutExtension(file))) break;
  }
  return job.Finish("该文件夹中的txt文件内容都为空，或太少。", message);
}

}  // namespace conversion
