/*
 * Lists a folder's text files and feeds each, in natural order, as one entry into a single
 * TemplateJob, which writes the template and sets the message. Progress is sized first by opening
 * every file once. The first file that cannot be opened, or whose entry fails, ends the loop, and
 * Finish then reports the failure.
 */
#include "conversion/folder_job.h"

#include <algorithm>
#include <memory>

#include "conversion/template_job.h"
#include "textops/codepage.h"
#include "textops/paths.h"
#include "textops/text.h"

namespace conversion {
namespace {

// The total of the job's progress: the files' sizes, each read twice. A file
// that cannot be opened here counts nothing.
uint64_t BytesToRead(textops::FileSystem& files, const std::vector<std::string>& paths) {
  uint64_t total = 0;
  for (const std::string& path : paths) {
    // Unopenable files are left out of the total; they fail the job later anyway.
    if (const auto input = files.OpenSequentialFile(path)) total += 2 * input->Size();
  }
  return total;
}

std::string CannotListMessage(std::string_view folder) {
  return textops::Utf8ToText("无法读取文件夹：") + std::string(folder);
}

}  // namespace

std::optional<std::vector<std::string>> TextFilesIn(std::string_view folder,
                                                    textops::FileSystem& files) {
  std::optional<std::vector<std::string>> listed = files.ListFiles(folder);
  if (!listed) return std::nullopt;
  std::vector<std::string>& names = *listed;
  // Only the extension is checked here; the listing has already left folders out.
  std::erase_if(names,
                [](const std::string& name) { return !textops::HasTextFileExtension(name); });
  // Sorting also puts equal names next to each other, which the twin check below relies on.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return textops::CompareNaturally(a, b) < 0;
  });
  return listed;
}

std::string FolderRefusal(std::string_view folder, textops::FileSystem& files) {
  const std::optional<std::vector<std::string>> names = TextFilesIn(folder, files);
  // Lists the folder again, as the job itself does, so the refusal matches what the job would
  // find.
  if (!names) return CannotListMessage(folder);
  return names->empty() ? textops::Utf8ToText("该文件夹中没有txt文件。") : std::string();
}

bool ConvertTextFolder(std::string_view folder, std::string& message, const JobSettings& settings) {
  textops::FileSystem& files = *settings.files;
  if (!files.FileExists(folder)) return false;
  std::optional<std::vector<std::string>> names = TextFilesIn(folder, files);
  if (!names) {
    message = CannotListMessage(folder);
    return false;
  }
  std::vector<std::string>& paths = *names;
  // Names are turned into full paths in place, so the vector from the listing serves for the rest
  // of the job.
  for (std::string& name : paths) name = textops::JoinPath(folder, name);
  if (settings.progress != nullptr) settings.progress->total = BytesToRead(files, paths);
  TemplateJob job(textops::FolderName(folder), settings);
  // Only each path and the one before it are compared, since the sort has put equal names
  // together.
  const std::string* previous = nullptr;
  for (const std::string& path : paths) {
    // A name listed twice stands for two files whose names became one in the
    // program's code page: one of them cannot be named to the system again.
    const bool twin = previous != nullptr && *previous == path;
    previous = &path;
    const std::unique_ptr<textops::SequentialFile> input =
        twin ? nullptr : files.OpenSequentialFile(path);
    // A twin, or a file that cannot be opened, fails the whole job, and no further file is read.
    if (!input) {
      job.FailToRead(path);
      break;
    }
    // AddEntry returning false, after a failed read, a failed write or a stop, also ends the loop.
    if (!job.AddEntry(*input, path, textops::FileNameWithoutExtension(path))) break;
  }
  // The message given here is for a folder where no file gave a line.
  return job.Finish("该文件夹中的txt文件内容都为空，或太少。", message);
}

}  // namespace conversion
