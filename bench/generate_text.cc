// Writes generated benchmark text to a file. For bench/compare.sh.
// Usage: generate_text MEBIBYTES FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s MEBIBYTES FILE\n", argv[0]);
    return 2;
  }
  const std::string text = bench::GenerateText(std::strtoull(argv[1], nullptr, 10) << 20);
  std::FILE* file = std::fopen(argv[2], "wb");
  const bool written = file != nullptr &&
                       std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fclose(file) == 0;
  if (!written) std::fprintf(stderr, "cannot write %s\n", argv[2]);
  return written ? 0 : 1;
}
