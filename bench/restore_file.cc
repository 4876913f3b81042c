// Restores one template file with the restore job, as the console converter
// does, into a given folder, and prints the job's message. For
// bench/restore_compare.sh.
// Usage: restore_file TEMPLATE_FILE OUTPUT_FOLDER
#include <cstdio>
#include <string>

#include "conversion/restore_job.h"
#include "textops/codepage.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TEMPLATE_FILE OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  // Paths are UTF-8 on the command line and texts inside the program.
  conversion::JobSettings settings;
  settings.output_folder = textops::Utf8ToText(argv[2]);
  std::string message;
  const bool written =
      conversion::RestoreTemplateFile(textops::Utf8ToText(argv[1]), message, settings);
  std::printf("%s\n", textops::TextToUtf8(message).c_str());
  return written ? 0 : 1;
}
