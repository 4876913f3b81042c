// The conversion job: one text file in, one template file out, streamed.
#ifndef CONVERSION_CONVERSION_JOB_H_
#define CONVERSION_CONVERSION_JOB_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/text_file_lines.h"
#include "textops/files.h"

namespace conversion {

// Turns the text file at `path` (a text in the program's code page) into the
// template file "<name>.rux" in the run directory, where <name> is the file's
// name without its extension. Each line of the file (see text_file_lines.h)
// becomes one content element; the document goes into the file as Base64.
// The file is read and written in pieces: memory does not grow with it.
//
// Returns true when the template file was written; `message` then reads
// "文件已保存：" followed by the output path. Otherwise returns false and:
// - when `path` does not exist, leaves `message` as it was;
// - when the file gives no line (empty, unreadable, not a regular file,
//   starts with NUL), sets it to "该txt文件内容为空，或太少。" and writes
//   nothing;
// - when the write fails, or reading fails part-way, sets it to
//   "<name>.rux文件写入失败。"; an earlier template file of that name stays
//   exactly as it was, and no temporary file is left.
// Messages are texts in the program's code page.
bool ConvertTextFile(std::string_view path, std::string& message);

// ConvertTextFile once the text file has been found: converts `input` (the
// text file opened; null when it could not be opened) into the template
// named `name` (a text), reading and writing in pieces of `piece_size`
// bytes. For ConvertTextFile, and for tests with their own files and pieces.
bool ConvertOpenedTextFile(textops::SequentialFile* input, std::string_view name,
                           std::string& message, size_t piece_size = kTextFilePieceSize);

}  // namespace conversion

#endif  // CONVERSION_CONVERSION_JOB_H_
