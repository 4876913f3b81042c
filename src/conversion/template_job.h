// What the single-file and the folder job share: one template file
// "<name>.rux" in the output folder, built entry by entry from text files,
// and the message that tells how it went.
#ifndef CONVERSION_TEMPLATE_JOB_H_
#define CONVERSION_TEMPLATE_JOB_H_

#include <optional>
#include <string>
#include <string_view>

#include "conversion/job_settings.h"
#include "conversion/template_file.h"
#include "textops/files.h"

namespace conversion {

class TemplateJob {
 public:
  // A job for the template `name` (a text in the program's code page, also
  // the template's title). Keeps a reference to `settings`.
  TemplateJob(std::string_view name, const JobSettings& settings);

  // Adds the lines of `input`, the text file at `path`, as an entry titled
  // `entry_name` (texts). A file without lines adds no entry. The template
  // file is started with the first line of the job, so that a job without
  // lines writes nothing. Returns false when reading or writing failed or
  // the job was stopped; the job then writes nothing, and Finish tells why.
  bool AddEntry(textops::SequentialFile& input, std::string_view path, std::string_view entry_name);

  // Makes the job fail because the text file at `path` cannot be read.
  void FailToRead(std::string_view path);

  // Ends the job: puts the template file in place and returns true, with
  // `message` "文件已保存：" and the output path. Otherwise returns false,
  // leaving an earlier template file as it was and no temporary file, with
  // `message`:
  // - `no_lines_message` (UTF-8) when no entry had a line;
  // - "无法读取文件：" and the path when a text file could not be read;
  // - "<name>.rux文件写入失败。" when a write failed;
  // - "转换已取消。" when a stop was requested, up to the moment before the
  //   template file would be put in place.
  // Messages are texts in the program's code page.
  bool Finish(std::string_view no_lines_message, std::string& message);

 private:
  bool StartFile();

  const std::string name_;
  const JobSettings& settings_;
  const std::string output_;
  std::optional<TemplateFileWriter> writer_;
  // Why the job failed, as its message; empty while it has not.
  std::string failure_;
};

}  // namespace conversion

#endif  // CONVERSION_TEMPLATE_JOB_H_
