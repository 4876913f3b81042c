// Converts one text file with the conversion job, as the Start button does,
// into a given run folder, and prints the job's message. For bench/compare.sh.
// Usage: convert_file TEXT_FILE RUN_FOLDER [WORKERS]
// WORKERS: the job's worker threads; by default one per processor.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "conversion/conversion_job.h"
#include "textops/codepage.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s TEXT_FILE RUN_FOLDER [WORKERS]\n", argv[0]);
    return 2;
  }
  // Paths are UTF-8 on the command line and texts inside the program.
  conversion::JobSettings settings;
  settings.output_folder = textops::Utf8ToText(argv[2]);
  if (argc == 4) settings.workers = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  std::string message;
  const bool written = conversion::ConvertTextFile(textops::Utf8ToText(argv[1]), message, settings);
  std::printf("%s\n", textops::TextToUtf8(message).c_str());
  return written ? 0 : 1;
}
