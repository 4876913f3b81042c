// The restore job: one template file in, its text files out; and the listing
// of what a template file holds. Both read the file as a stream
// (template_reader.h): memory does not grow with it.
#ifndef CONVERSION_RESTORE_JOB_H_
#define CONVERSION_RESTORE_JOB_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/job_settings.h"

namespace conversion {

// Restores the template file at `path` into settings.output_folder: a
// template of one entry titled like the template becomes "<title>.txt",
// any other a folder "<template title>" holding "<entry title>.txt" per
// entry. Never overwrites (next free name "名称 (2).txt"), never writes
// outside the output folder, all or nothing.
// Returns true; `message` then reads "文件已保存：" followed by the path of
// the file or folder written. Otherwise false and:
// - when `path` does not exist, leaves `message` as it was;
// - a file that cannot be opened or read: "无法读取文件：" and its path;
// - a file that is not a valid template: "该rux文件不是有效的模板文件：" and a short reason;
// - a write that fails or a stop: as TemplateJob::Finish tells for a conversion (the write-failure
//   message names the output).
//
// Each text file is UTF-8 with a byte-order mark, each line followed by
// CR LF, so that converting it gives the template back. A title becomes a
// name by textops::PortableFileName; an empty one gives the file ".txt" and
// the folder "未命名". Everything is written into a temporary folder in the
// output folder first; the file or the folder then moves to its free name
// in one step that never replaces (textops::MoveToNewName), and a name
// taken meanwhile moves it on to the next one. Messages and `path` are texts
// in the program's code page.
bool RestoreTemplateFile(std::string_view path, std::string& message,
                         const JobSettings& settings = {});

// What a template holds, for a listing: its title and, per entry, its title
// and number of lines. Titles are texts in the program's code page.
struct TemplateEntrySummary {
  std::string title;
  uint64_t lines = 0;
};
struct TemplateSummary {
  std::string title;
  std::vector<TemplateEntrySummary> entries;
};

// Reads the template file at `path` whole (as a stream; memory bounded) and
// fills `summary`. Returns false with `message` set as RestoreTemplateFile
// would (missing path: message left as it was). Writes nothing.
bool ListTemplateFile(std::string_view path, TemplateSummary& summary, std::string& message,
                      const JobSettings& settings = {});

}  // namespace conversion

#endif  // CONVERSION_RESTORE_JOB_H_
