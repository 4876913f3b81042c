// Writes a folder of generated benchmark text files and one file holding
// their concatenation. For bench/folder_compare.sh.
// Usage: generate_folder FILES KIBIBYTES FOLDER CONCATENATION
// FOLDER gets FILES files "00000.txt", "00001.txt" ... of KIBIBYTES KiB each
// (the same text in each, ended by CR LF); CONCATENATION gets all of them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text_generator.h"

namespace {

bool WriteFile(const std::string& path, const std::string& text, std::size_t times) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written = file != nullptr;
  for (std::size_t i = 0; written && i < times; ++i) {
    written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  }
  written = file != nullptr && std::fclose(file) == 0 && written;
  if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s FILES KIBIBYTES FOLDER CONCATENATION\n", argv[0]);
    return 2;
  }
  const std::size_t files = std::strtoull(argv[1], nullptr, 10);
  const std::string text = bench::GenerateText(std::strtoull(argv[2], nullptr, 10) << 10);
  for (std::size_t i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%05zu.txt", i);
    if (!WriteFile(argv[3] + std::string(name), text, 1)) return 1;
  }
  return WriteFile(argv[4], text, files) ? 0 : 1;
}
