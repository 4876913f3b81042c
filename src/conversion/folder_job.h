// The folder job: every text file of a folder in, one template file out, with
// one entry per text file.
#ifndef CONVERSION_FOLDER_JOB_H_
#define CONVERSION_FOLDER_JOB_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/job_settings.h"
#include "textops/files.h"

namespace conversion {

// Returns the names of the text files directly inside `folder` (a text in the
// program's code page): the entries that are not folders (textops::ListFiles:
// FIFOs and dangling links too, so that the job reports them rather than
// passing over them) whose extension is exactly ".txt", ordered by
// textops::CompareNaturally. Subfolders, links to folders and files with any
// other extension (also ".TXT") are left out. nullopt when the folder cannot
// be listed whole (a missing folder too).
std::optional<std::vector<std::string>> TextFilesIn(
    std::string_view folder, textops::FileSystem& files = textops::LocalFileSystem());

// Why the folder job refuses `folder` before it reads any file of it: "无法读取
// 文件夹：" and its path when it cannot be listed whole (a missing folder
// too), "该文件夹中没有txt文件。" when it holds no text file (TextFilesIn);
// empty when it holds at least one. A text in the program's code page.
std::string FolderRefusal(std::string_view folder,
                          textops::FileSystem& files = textops::LocalFileSystem());

// Turns the text files of `folder` (TextFilesIn, in that order) into the
// template file "<F>.rux" in the output folder, where <F> is the folder's
// name (textops::FolderName: its last path part, or the name of a root) and
// the template's title. Each file that gives at least one line becomes one
// entry, titled by the file's name without its extension, with one content
// element per line; its lines are decoded and split as by ConvertTextFile.
// So a folder of one file gives that file's single-file document with the
// folder's name as the template's title.
//
// Returns true when the template file was written; `message` then reads
// "文件已保存：" followed by the output path. Otherwise returns false and:
// - when `folder` does not exist, leaves `message` as it was;
// - when it cannot be listed whole, sets it to "无法读取文件夹：" and its
//   path, and writes nothing;
// - when no file gives a line, sets it to
//   "该文件夹中的txt文件内容都为空，或太少。" and writes nothing;
// - otherwise sets it as TemplateJob::Finish tells: a file that cannot be
//   opened or read fails the job ("无法读取文件：" and its path), as do a
//   write that fails and a stop; an earlier template file of that name then
//   stays exactly as it was, and no temporary file is left.
// Messages are texts in the program's code page. The files are read one at a
// time and in pieces, and the template file is written in pieces: memory
// grows neither with the files nor with their number.
bool ConvertTextFolder(std::string_view folder, std::string& message,
                       const JobSettings& settings = {});

}  // namespace conversion

#endif  // CONVERSION_FOLDER_JOB_H_
