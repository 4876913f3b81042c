// The command line of the console converter:
//   tabulon-forge-convert [-o DIR] [-j N] [-q] [--encoding ENCODING] PATH...
//   tabulon-forge-convert --list [-j N] PATH...
// Options may stand anywhere before "--"; every argument after "--" is a
// PATH. "-oDIR", "-jN" and "--encoding=ENCODING" work as well as "-o DIR",
// "-j N" and "--encoding ENCODING".
#ifndef CLI_COMMAND_LINE_H_
#define CLI_COMMAND_LINE_H_

#include <string>
#include <vector>

#include "conversion/text_form.h"

namespace cli {

struct CommandLine {
  // kList: --list, which shows what each template file PATH holds.
  enum class Action { kConvert, kList, kHelp, kVersion, kUsageError };
  Action action = Action::kConvert;
  // Where the .rux files go; "." (the current folder) unless -o gives one.
  std::string output_folder = ".";
  // How many inputs are converted at once, at least 1.
  int jobs = 1;
  bool quiet = false;
  // What a text without a byte-order mark is: auto, utf-8, gb18030 or big5.
  conversion::TextEncoding encoding = conversion::TextEncoding::kAuto;
  std::vector<std::string> paths;
  // For kUsageError: what is wrong, a text in the program's code page.
  std::string error;
};

// Reads `arguments` (the program's arguments without its name, as texts in
// the program's code page). `default_jobs` (at least 1) is the number of jobs
// when -j is not given. --help and --version win over everything else that
// is valid; a usage error wins over them.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments, int default_jobs);

}  // namespace cli

#endif  // CLI_COMMAND_LINE_H_
