// The console converter: converts each PATH of its command line (see
// command_line.h) with the window program's jobs, a .txt file as the single
// file mode does and a folder as the folder mode does, several at once, and
// tells the outcome of each in one line.
#ifndef CLI_CONVERTER_H_
#define CLI_CONVERTER_H_

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/thread_starter.h"
#include "textops/files.h"

namespace cli {

// The program's name, as its complaints begin with it.
inline constexpr std::string_view kProgramName = "tabulon-forge-convert";

// Where the converter's lines go: texts in the program's code page, without a
// line end. Called from one thread only.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual void PrintOutput(std::string_view line) = 0;
  virtual void PrintError(std::string_view line) = 0;
};

// Runs the converter on `arguments` (without the program's name, texts in the
// program's code page) and returns its exit status:
// - 0 when every PATH was converted; each gives one output line, the path of
//   its .rux file (none with -q);
// - 1 when any PATH failed; each failed one gives one error line, the
//   program's name, the PATH and the message the window would show;
// - 2 for a usage error, told in an error line and a hint at --help.
// --help prints the usage and --version the version, with status 0. The lines
// come in the order of the PATHs, whatever order the jobs end in. A .rux is
// named as its job names it (a folder's by textops::FolderName). Two PATHs
// whose .rux names the file system takes for one (textops::CompareFileNames):
// the later one fails without a job, so that no .rux is written twice by one
// run. A stop request through `stop` ends the
// running jobs and fails those that have not started, writing nothing more.
// The jobs read and write through `files`, and run on threads from
// `start_thread`; when not one can be started, every PATH fails, saying so.
int RunConverter(const std::vector<std::string>& arguments, Printer& printer,
                 std::stop_token stop = {}, textops::FileSystem& files = textops::LocalFileSystem(),
                 const conversion::ThreadStarter& start_thread = conversion::StartThread);

}  // namespace cli

#endif  // CLI_CONVERTER_H_
