// tabulon-forge-convert: the console converter (see converter.h).
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "cli/converter.h"
#include "textops/codepage.h"
#include "textops/console.h"

namespace {

// Prints to the console. A line that a stream cannot take (a closed pipe, a
// full disk) stops the run as Ctrl+C does: whoever reads the lines has gone,
// or would miss one.
class ConsolePrinter : public cli::Printer {
 public:
  explicit ConsolePrinter(std::stop_source stop) : stop_(std::move(stop)) {}
  void PrintOutput(std::string_view line) override { Print(textops::ConsoleStream::kOutput, line); }
  void PrintError(std::string_view line) override { Print(textops::ConsoleStream::kError, line); }
  bool write_failed() const { return write_failed_; }

 private:
  void Print(textops::ConsoleStream stream, std::string_view line) {
    if (textops::WriteConsoleLine(stream, line)) return;
    write_failed_ = true;
    stop_.request_stop();
  }

  std::stop_source stop_;
  bool write_failed_ = false;
};

int Run(const std::vector<std::string>& arguments) {
  std::stop_source stop;
  const auto watch = textops::WatchInterrupts(stop);
  ConsolePrinter printer(stop);
  const int status = cli::RunConverter(arguments, printer, stop.get_token());
  // Only a line of standard output can fail when every PATH converted.
  if (status == 0 && printer.write_failed()) {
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
