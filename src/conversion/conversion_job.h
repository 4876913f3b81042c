// The conversion job: one text file in, one template file out.
#ifndef CONVERSION_CONVERSION_JOB_H_
#define CONVERSION_CONVERSION_JOB_H_

#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// Returns the file content `bytes` as UTF-8, up to its first NUL character:
// a UTF-8 byte-order mark is dropped, UTF-16 with a byte-order mark (either
// order) is decoded, valid UTF-8 is kept as it is, anything else is decoded
// as GB18030. Invalid sequences become U+FFFD.
std::string DecodeTextFile(std::string bytes);

// Returns the lines of `text`: split at CR LF, or at LF when `text` holds no
// CR LF at all. Views into `text`; see textops::SplitText for empty pieces.
std::vector<std::string_view> SplitLines(std::string_view text);

// Turns the text file at `path` (a text in the program's code page) into the
// template file "<name>.rux" in the run directory, where <name> is the file's
// name without its extension. Each line of the file becomes one content
// element; the document goes into the file as Base64.
//
// Returns true when the template file was written; `message` then reads
// "文件已保存：" followed by the output path. Otherwise returns false and:
// - when `path` does not exist, leaves `message` as it was;
// - when the file gives no line (empty, unreadable, starts with NUL), sets it
//   to "该txt文件内容为空，或太少。" and writes nothing;
// - when the write fails, sets it to "<name>.rux文件写入失败。"; an earlier
//   template file of that name stays exactly as it was.
// Messages are texts in the program's code page.
bool ConvertTextFile(std::string_view path, std::string& message);

}  // namespace conversion

#endif  // CONVERSION_CONVERSION_JOB_H_
