// tabulon-forge-convert: the console converter (see converter.h).
#include <stop_token>
#include <string>
#include <vector>

#include "cli/converter.h"
#include "textops/codepage.h"
#include "textops/console.h"

namespace {

// Prints to the console, and remembers when standard output could not take a
// line: a script would miss it.
class ConsolePrinter : public cli::Printer {
 public:
  void PrintOutput(std::string_view line) override {
    if (!textops::WriteConsoleLine(textops::ConsoleStream::kOutput, line)) output_failed_ = true;
  }
  void PrintError(std::string_view line) override {
    textops::WriteConsoleLine(textops::ConsoleStream::kError, line);
  }
  bool output_failed() const { return output_failed_; }

 private:
  bool output_failed_ = false;
};

int Run(const std::vector<std::string>& arguments) {
  std::stop_source stop;
  const auto watch = textops::WatchInterrupts(stop);
  ConsolePrinter printer;
  const int status = cli::RunConverter(arguments, printer, stop.get_token());
  if (status == 0 && printer.output_failed()) {
    printer.PrintError(std::string(cli::kProgramName) + ": " +
                       textops::Utf8ToText("无法写入标准输出。"));
    return 1;
  }
  return status;
}

}  // namespace

#ifdef _WIN32
// The command line in UTF-16: the ANSI code page cannot hold every file name.
int wmain(int argc, wchar_t** argv) { return Run(textops::ArgumentTexts(argc, argv)); }
#else
int main(int argc, char** argv) { return Run(textops::ArgumentTexts(argc, argv)); }
#endif
