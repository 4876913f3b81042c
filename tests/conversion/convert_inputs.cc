// Converts many text files and folders in one run, as the Start button does,
// each into an output folder of its own, for scripts/compare-windows-output.sh,
// which compares what the Linux and the Windows program write.
// Usage: convert_inputs OUTPUT_FOLDER INPUT...
// Each INPUT is a path relative to the current folder, with "/" between its
// parts; one that ends with "/" is a folder for the folder job, any other a
// text file. The template file goes into OUTPUT_FOLDER/<the INPUT's folder>.
// Prints each job's message; fails when a job writes nothing.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"

namespace {

int ConvertInputs(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) {
    std::fprintf(stderr, "usage: convert_inputs OUTPUT_FOLDER INPUT...\n");
    return 2;
  }
  int status = 0;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string input = arguments[i];
    const bool folder = input.ends_with('/');
    if (folder) input.pop_back();
    const std::size_t separator = input.rfind('/');
    const std::string output = textops::JoinPath(
        arguments[0], separator == std::string::npos ? "" : input.substr(0, separator));
    if (!textops::CreateFolders(output)) {
      std::fprintf(stderr, "cannot create %s\n", textops::TextToUtf8(output).c_str());
      return 2;
    }
    textops::SetRunDirectory(output);
    std::string message;
    const bool written = folder ? conversion::ConvertTextFolder(input, message)
                                : conversion::ConvertTextFile(input, message);
    std::printf("%s\n", textops::TextToUtf8(message).c_str());
    if (!written) status = 1;
  }
  return status;
}

}  // namespace

#ifdef _WIN32
// The command line in UTF-16: the ANSI code page cannot hold every file name.
int wmain(int argc, wchar_t** argv) { return ConvertInputs(textops::ArgumentTexts(argc, argv)); }
#else
int main(int argc, char** argv) { return ConvertInputs(textops::ArgumentTexts(argc, argv)); }
#endif
