/*
 * Tests ReadTextFileContent with the shared helpers and cases of text_cases. Reads cut into pieces
 * of any size, on any number of workers, must give the content elements of the expected lines. A
 * file whose bytes change between the first and second pass gives the well-formed content of the
 * second pass. A failure on either pass gives kReadFailed, a sink returning false gives kStopped,
 * and a stop request gives kCancelled.
 */
#include "conversion/text_file_content.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_file.h"
#include "text_cases.h"

namespace conversion {
namespace {

using namespace std::string_literals;
using testing_support::Content;
using testing_support::ContentOf;
using testing_support::kPieceSizes;
using testing_support::MemoryFile;
using testing_support::ReadContent;
using testing_support::Where;

// However the text is cut and on however many threads, its content elements
// are those of its lines; and those are the lines of the whole document.
TEST(TextFileContentTest, ContentInPiecesOfAnySizeIsTheContentOfTheLines) {
  testing_support::ExpectTheContentOfTheLines(testing_support::LineBreakCases());
}

// MemoryFile(first, second) serves the first bytes to the first pass and the second bytes to the
// second pass. The content follows the second, but never runs past the length the first pass
// found.
TEST(TextFileContentTest, FileThatChangesBetweenThePassesGivesTheWellFormedContentOfTheSecond) {
  struct Case {
    std::string name, first, second;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {.name = "emptied", .first = "a\r\nb", .second = "", .lines = {}},
      {.name = "now starts with NUL", .first = "a\r\nb", .second = "\0b"s, .lines = {}},
      {.name = "shorter", .first = "abc\r\ndef", .second = "ab", .lines = {"ab"}},
      // The second pass reads no further than the first found the text.
      {.name = "longer", .first = "ab", .second = "abcdef", .lines = {"ab"}},
      {.name = "NUL moved", .first = "ab\0"s, .second = "a\0b"s, .lines = {"a"}},
      {.name = "no longer valid UTF-8",
       .first = "ab\r\ncd",
       .second = "\xFF\xFE\r\n\xD6\xD0",
       .lines = {"\xEF\xBF\xBD\xEF\xBF\xBD", "\xE4\xB8\xAD"}},
      {.name = "character cut short",
       .first = "a\xE4\xB8\xAD",
       .second = "ab\xE4",
       .lines = {"ab\xEF\xBF\xBD"}},
      {.name = "CR LF gone", .first = "a\r\nb", .second = "a\nbc", .lines = {"a\nbc"}},
      {.name = "mark gone",
       .first = "\xFF\xFE"
                "a\0"s,
       .second = "xxa\0b\0"s,
       .lines = {"ab"}},
  };
  for (const Case& c : cases) {
    for (size_t piece_size : kPieceSizes) {
      for (unsigned workers : {1, 2}) {
        // A fresh file for each read, so every read starts again at the first pass.
        MemoryFile file(c.first, c.second);
        const Content read = ReadContent(file, piece_size, workers);
        EXPECT_EQ(read.result, ReadResult::kRead) << Where(c.name, piece_size, workers);
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << Where(c.name, piece_size, workers);
      }
    }
  }
}

TEST(TextFileContentTest, ReadFailingOnEitherPassInPiecesOfAnySize) {
  for (size_t piece_size : kPieceSizes) {
    for (int pass : {0, 1}) {
      MemoryFile failing("a\r\nb");
      failing.FailAfter(pass, 2);
      const Content read = ReadContent(failing, piece_size, /*workers=*/1);
      EXPECT_EQ(read.result, ReadResult::kReadFailed) << pass << ", pieces of " << piece_size;
      // A failure on the first pass must leave nothing sunk; after a failure on the second pass
      // the content is not checked.
      if (pass == 0) {
        EXPECT_EQ(read.xml, "") << "pieces of " << piece_size;
      }
    }
  }
}

TEST(TextFileContentTest, ReadFailuresStopsAndCancels) {
  // 59 bytes, read in pieces of 4 on 2 workers, so each pass takes 15 reads.
  const std::string bytes = "a\r\n" + std::string(50, 'b') + "\r\nc\r\nd";
  const auto read = [](MemoryFile& file, const ContentSink& sink, const ReadHooks& hooks = {}) {
    return ReadTextFileContent(file, sink, /*piece_size=*/4, /*workers=*/2, hooks);
  };
  const ContentSink take_all = [](std::string_view) { return true; };
  for (int pass : {0, 1}) {
    MemoryFile failing(bytes);
    failing.FailAfter(pass, 30);
    // A failure after 30 bytes falls inside the long run of b on either pass.
    EXPECT_EQ(read(failing, take_all), ReadResult::kReadFailed) << pass;
  }
  MemoryFile file(bytes);
  int parts = 0;
  // The sink refuses its second part, so it is called exactly twice and the read ends kStopped.
  EXPECT_EQ(read(file, [&parts](std::string_view) { return ++parts < 2; }), ReadResult::kStopped);
  EXPECT_EQ(parts, 2);

  MemoryFile stopped(bytes);
  std::stop_source stop;
  int reads = 0;
  stopped.OnRead([&] {
    // With 15 reads per pass, the 20th read comes during the second pass.
    if (++reads == 20) stop.request_stop();
  });
  std::atomic<uint64_t> bytes_read = 0;
  EXPECT_EQ(read(stopped, take_all, {.bytes_read = &bytes_read, .stop = stop.get_token()}),
            ReadResult::kCancelled);
  // Even a cancelled read ends with bytes_read at twice the file's size, counting both passes in
  // full.
  EXPECT_EQ(bytes_read, 2 * bytes.size());
}

}  // namespace
}  // namespace conversion
