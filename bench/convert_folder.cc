// Converts the text files of one folder with the folder job, as the Start
// button does in folder mode, into a given run folder, and prints the job's
// message. For bench/folder_compare.sh.
// Usage: convert_folder FOLDER RUN_FOLDER
#include <cstdio>
#include <string>

#include "conversion/folder_job.h"
#include "textops/codepage.h"
#include "textops/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FOLDER RUN_FOLDER\n", argv[0]);
    return 2;
  }
  // Paths are UTF-8 on the command line and texts inside the program.
  textops::SetRunDirectory(textops::Utf8ToText(argv[2]));
  std::string message;
  const bool written = conversion::ConvertTextFolder(textops::Utf8ToText(argv[1]), message);
  std::printf("%s\n", textops::TextToUtf8(message).c_str());
  return written ? 0 : 1;
}
