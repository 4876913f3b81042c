// Converts one text file with the conversion job, as the Start button does,
// into a given run folder, and prints the job's message. For bench/compare.sh.
// Usage: convert_file TEXT_FILE RUN_FOLDER
#include <cstdio>
#include <string>

#include "conversion/conversion_job.h"
#include "textops/codepage.h"
#include "textops/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TEXT_FILE RUN_FOLDER\n", argv[0]);
    return 2;
  }
  // Paths are UTF-8 on the command line and texts inside the program.
  textops::SetRunDirectory(textops::Utf8ToText(argv[2]));
  std::string message;
  const bool written = conversion::ConvertTextFile(textops::Utf8ToText(argv[1]), message);
  std::printf("%s\n", textops::TextToUtf8(message).c_str());
  return written ? 0 : 1;
}
