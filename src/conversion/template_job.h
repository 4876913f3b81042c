// What the single-file and the folder job share: one template file
// "<name>.rux" in the run directory, built entry by entry from text files,
// and the message that tells how it went.
#ifndef CONVERSION_TEMPLATE_JOB_H_
#define CONVERSION_TEMPLATE_JOB_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/template_file.h"
#include "textops/files.h"

namespace conversion {

class TemplateJob {
 public:
  // A job for the template `name` (a text in the program's code page, also
  // the template's title), reading and writing in pieces of `piece_size`
  // bytes.
  TemplateJob(std::string_view name, size_t piece_size);

  // Adds the lines of `input` as an entry titled `entry_name` (a text). A
  // file without lines adds no entry. The template file is started with the
  // first line of the job, so that a job without lines writes nothing.
  // Returns false when reading or writing failed; the job then writes
  // nothing, and Finish reports the write failure.
  bool AddEntry(textops::SequentialFile& input, std::string_view entry_name);

  // Ends the job: puts the template file in place and returns true, with
  // `message` "文件已保存：" and the output path. Otherwise returns false with
  // `message` `no_lines_message` (UTF-8) when no entry had a line, or
  // "<name>.rux文件写入失败。" when a read or write failed; an earlier template
  // file then stays as it was, and no temporary file is left. Messages are
  // texts in the program's code page.
  bool Finish(std::string_view no_lines_message, std::string& message);

 private:
  bool StartFile();

  const std::string name_;
  const std::string output_;
  const size_t piece_size_;
  std::optional<TemplateFileWriter> writer_;
  bool failed_ = false;
};

}  // namespace conversion

#endif  // CONVERSION_TEMPLATE_JOB_H_
