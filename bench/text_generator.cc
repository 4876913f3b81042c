/*
 * Produces benchmark text that is the same on every call. AppendLine builds one line from a small
 * ASCII word list and a set of Chinese characters, drawing from a 64-bit state that carries across
 * lines. GenerateText appends whole lines while they fit, then pads the remainder with one ASCII
 * line, so the result has exactly the requested size.
 */
#include "text_generator.h"

#include <cstdint>
#include <iterator>
#include <string_view>

namespace bench {
namespace {

constexpr std::string_view kWords[] = {"template", "entry", "content", "line", "notes",
                                       "the",      "of",    "value",   "42",   "2024-05-01",
                                       "OK",       "item",  "a",       "list", "x=1;"};
constexpr std::string_view kCharacters[] = {"中", "文", "模", "板", "笔", "记", "行", "内",
                                            "容", "转", "换", "件", "的", "是", "一", "，"};

// A line of 2 to 16 words, each ASCII or a run of 1 to 4 Chinese characters.
void AppendLine(std::string& line, std::uint64_t& state) {
  const auto next = [&state] {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return state >> 33;
  };
  for (std::uint64_t words = 2 + next() % 15; words > 0; --words) {
    if (next() % 2 == 0) {
      line.append(kWords[next() % std::size(kWords)]).push_back(' ');
    } else {
      for (std::uint64_t n = 1 + next() % 4; n > 0; --n) {
        line.append(kCharacters[next() % std::size(kCharacters)]);
      }
    }
  }
  line.append("\r\n");
}

}  // namespace

std::string GenerateText(std::size_t size) {
  std::string text;
  text.reserve(size);
  // Because the seed is fixed, every call draws the same sequence of lines.
  std::uint64_t state = 20240501;
  std::string line;
  for (;;) {
    line.clear();
    AppendLine(line, state);
    // The line that would overflow is dropped whole, so no multibyte character is cut. Every line
    // is nonempty, so this also ends the loop.
    if (text.size() + line.size() > size) break;
    text.append(line);
  }
  // Fill up to the exact size with one last ASCII line.
  const std::size_t rest = size - text.size();
  // With 5 bytes left this adds "xxx\r\n"; with 1 left it adds a lone "x" and no line end.
  text.append(rest >= 2 ? rest - 2 : rest, 'x');
  if (rest >= 2) text.append("\r\n");
  return text;
}

}  // namespace bench
