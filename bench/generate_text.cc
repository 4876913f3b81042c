// Writes generated benchmark text to a file, in UTF-8 or in the program's
// code page (GB18030, which is GBK for these characters). For the scripts in
// bench/.
// Usage: generate_text MEBIBYTES FILE [utf8|gbk]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text_generator.h"
#include "textops/codepage.h"

namespace {

// Returns exactly `size` bytes of the generated text in the program's code
// page: whole lines, then one ASCII line that fills up the rest.
std::string GenerateGbkText(std::size_t size) {
  // Chinese characters take 3 bytes in UTF-8 and 2 in GBK.
  std::string text = textops::Utf8ToText(bench::GenerateText(size + size / 2));
  const std::size_t cut = size < 2 ? 0 : text.rfind("\r\n", size - 2);
  text.resize(cut == std::string::npos ? 0 : cut + 2);
  const std::size_t rest = size - text.size();
  text.append(rest >= 2 ? rest - 2 : rest, 'x');
  if (rest >= 2) text.append("\r\n");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view encoding = argc == 4 ? argv[3] : "utf8";
  if ((argc != 3 && argc != 4) || (encoding != "utf8" && encoding != "gbk")) {
    std::fprintf(stderr, "usage: %s MEBIBYTES FILE [utf8|gbk]\n", argv[0]);
    return 2;
  }
  const std::size_t size = std::strtoull(argv[1], nullptr, 10) << 20;
  const std::string text = encoding == "gbk" ? GenerateGbkText(size) : bench::GenerateText(size);
  std::FILE* file = std::fopen(argv[2], "wb");
  const bool written = file != nullptr &&
                       std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fclose(file) == 0;
  if (!written) std::fprintf(stderr, "cannot write %s\n", argv[2]);
  return written ? 0 : 1;
}
