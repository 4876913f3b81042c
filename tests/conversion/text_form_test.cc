#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/text_file_content.h"
#include "support/memory_file.h"
#include "text_cases.h"
#include "textops/codepage.h"

namespace conversion {
namespace {

using namespace std::string_literals;
using testing_support::Content;
using testing_support::ContentOf;
using testing_support::FormCases;
using testing_support::kPieceSizes;
using testing_support::LineBreakCases;
using testing_support::LineCase;
using testing_support::MemoryFile;
using testing_support::ReadContent;
using testing_support::Where;

// Every form of text, cut anywhere and read on however many threads, gives
// the content of its lines.
TEST(TextFormTest, ContentOfATextInEveryFormIsTheContentOfItsLines) {
  testing_support::ExpectTheContentOfTheLines(FormCases());
}

// A read that may guess the text's form from its first line gives the
// content of the lines, having undone a wrong guess, and counts both passes.
TEST(TextFormTest, ContentReadOnAGuessIsTheContentOfTheLines) {
  for (const std::vector<LineCase>* cases : {&FormCases(), &LineBreakCases()}) {
    for (const LineCase& c : *cases) {
      for (size_t piece_size : kPieceSizes) {
        for (unsigned workers : {1, 2, 8}) {
          MemoryFile file(c.bytes);
          const Content read = ReadContent(file, piece_size, workers, /*may_guess=*/true);
          const std::string where = Where(c.name, piece_size, workers);
          EXPECT_EQ(read.result, ReadResult::kRead) << where;
          EXPECT_EQ(read.xml, ContentOf(c.lines)) << where;
          EXPECT_LE(read.restarts, 1) << where;
          EXPECT_EQ(read.bytes_counted, 2 * c.bytes.size()) << where;
        }
      }
    }
  }
}

// What the caller says a text is wins over what the first pass would find,
// but not over a byte-order mark; it never guesses.
TEST(TextFormTest, AGivenEncodingReadsTheTextAsItSays) {
  struct Case {
    std::string name, bytes;
    TextEncoding encoding;
    std::vector<std::string> lines;
  };
  const std::string meeting_big5 = "\xB6\x7D\xB7\x7C";  // 開會, too short to tell
  const Case cases[] = {
      {.name = "Big5",
       .bytes = meeting_big5 + "\n",
       .encoding = TextEncoding::kBig5,
       .lines = {"開會"}},
      {.name = "GB18030",
       .bytes = meeting_big5 + "\xE4\xB8\xAD",
       .encoding = TextEncoding::kGb18030,
       .lines = {textops::TextToUtf8(meeting_big5 + "\xE4\xB8\xAD")}},
      {.name = "UTF-8 with invalid sequences",
       .bytes = "a\xFF\r\n\xB6\x7D\r\nb\xE4\xB8",
       .encoding = TextEncoding::kUtf8,
       .lines = {"a\xEF\xBF\xBD", "\xEF\xBF\xBD}", "b\xEF\xBF\xBD"}},
      {.name = "a UTF-8 mark",
       .bytes = "\xEF\xBB\xBF\xE4\xB8\xAD\xFF",
       .encoding = TextEncoding::kBig5,
       .lines = {"\xE4\xB8\xAD\xEF\xBF\xBD"}},
      {.name = "a UTF-16 mark",
       .bytes = "\xFF\xFE\x2D\x4E"s,
       .encoding = TextEncoding::kGb18030,
       .lines = {"\xE4\xB8\xAD"}},
  };
  for (const Case& c : cases) {
    for (size_t piece_size : kPieceSizes) {
      for (unsigned workers : {1, 2}) {
        MemoryFile file(c.bytes);
        const Content read = ReadContent(file, piece_size, workers, /*may_guess=*/true, c.encoding);
        const std::string where = Where(c.name, piece_size, workers);
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << where;
        EXPECT_EQ(read.restarts, 0) << where;
      }
    }
  }
}

TEST(TextFormTest, AGuessThatTheTextProvesWrongStartsTheReadingAgain) {
  struct Case {
    std::string name, bytes;
    std::vector<std::string> lines;
    bool restarts;
  };
  const Case cases[] = {
      {.name = "GB18030 after the first line",
       .bytes = "a\r\n" + std::string(20, 'b') + "\r\n\xD6\xD0",
       .lines = {"a", std::string(20, 'b'), "\xE4\xB8\xAD"},
       .restarts = true},
      {.name = "CR LF after a line that ends at LF",
       .bytes = "a\n" + std::string(20, 'b') + "\r\nc",
       .lines = {"a\n" + std::string(20, 'b'), "c"},
       .restarts = true},
      {.name = "CR LF in a line longer than a piece",
       .bytes = "a\n" + std::string(60, 'b') + "\r\n" + std::string(60, 'c'),
       .lines = {"a\n" + std::string(60, 'b'), std::string(60, 'c')},
       .restarts = true},
      {.name = "LF in a text that breaks at CR LF",
       .bytes = "a\r\n" + std::string(20, 'b') + "\nc",
       .lines = {"a", std::string(20, 'b') + "\nc"},
       .restarts = false},
      {.name = "not UTF-8 after U+0000",
       .bytes = "a\n" + std::string(20, 'b') + "\0\r\n\xFF"s,
       .lines = {"a", std::string(20, 'b')},
       .restarts = false},
  };
  for (const Case& c : cases) {
    for (size_t piece_size : {4, 5, 8}) {
      for (unsigned workers : {1, 2, 8}) {
        MemoryFile file(c.bytes);
        const Content read = ReadContent(file, piece_size, workers, /*may_guess=*/true);
        const std::string where = Where(c.name, piece_size, workers);
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << where;
        EXPECT_EQ(read.restarts, c.restarts ? 1 : 0) << where;
      }
    }
  }
}

}  // namespace
}  // namespace conversion
