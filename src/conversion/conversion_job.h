// The conversion job: one text file in, one template file out, streamed.
#ifndef CONVERSION_CONVERSION_JOB_H_
#define CONVERSION_CONVERSION_JOB_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/job_settings.h"
#include "textops/files.h"

namespace conversion {

// Turns the text file at `path` (a text in the program's code page) into the
// template file "<name>.rux" in the output folder, where <name> is the file's
// name without its extension. Each line of the file (see text_file_content.h)
// becomes one content element; the document goes into the file as Base64.
// The file is read and written in pieces: memory does not grow with it.
//
// Returns true when the template file was written; `message` then reads
// "文件已保存：" followed by the output path. Otherwise returns false and:
// - when `path` does not exist, leaves `message` as it was;
// - when the file cannot be opened for reading (no permission, not a regular
//   file, held without sharing on Windows), sets it to "无法读取文件：" and
//   the path, and writes nothing: a file that cannot be read is not taken
//   for an empty one;
// - when the file gives no line (empty, starts with NUL), sets it to
//   "该txt文件内容为空，或太少。" and writes nothing;
// - otherwise sets it as TemplateJob::Finish tells (a read that fails
//   part-way, a write that fails, a stop); an earlier template file of that
//   name then stays exactly as it was, and no temporary file is left.
// Messages are texts in the program's code page.
bool ConvertTextFile(std::string_view path, std::string& message, const JobSettings& settings = {});

// ConvertTextFile once the text file has been found: converts `input` (the
// text file at `path` opened; null when it could not be opened, which fails
// the job as a file that cannot be read). For
// ConvertTextFile, and for tests with files of their own.
bool ConvertOpenedTextFile(textops::SequentialFile* input, std::string_view path,
                           std::string& message, const JobSettings& settings = {});

}  // namespace conversion

#endif  // CONVERSION_CONVERSION_JOB_H_
