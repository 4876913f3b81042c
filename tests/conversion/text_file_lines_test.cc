/*
 * Tests ReadTextFileContent through text_file_lines.h, with its own copies of the helpers and line
 * cases and LinesResult as the result type. Besides the content, changed-file, failure and stop
 * tests, it checks reads that may guess the text's form from its first line. With a restart
 * callback, the reader starts over at most once when later bytes prove the guess wrong. The
 * content still ends as that of the lines, and bytes_read counts both passes.
 */
#include "conversion/text_file_lines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "conversion/template_document.h"
#include "reference_document.h"
#include "support/memory_file.h"
#include "textops/codepage.h"

namespace conversion {
namespace {

using namespace std::string_literals;
using testing_support::MemoryFile;

// What a read gave: the content elements of the lines (as undone by every
// restart), the result, the restarts and the bytes counted.
struct Content {
  std::string xml;
  LinesResult result;
  int restarts = 0;
  // Copied from the atomic counter once the read has ended.
  uint64_t bytes_counted = 0;
};

// Reads `file`; when `may_guess`, with a restart that undoes the content.
Content ReadContent(MemoryFile& file, size_t piece_size, unsigned workers, bool may_guess = false) {
  // Filled by the sink and restart lambdas, which capture it by reference and are used only during
  // the call.
  Content read;
  std::atomic<uint64_t> bytes_read = 0;
  std::function<void()> restart;
  // Only a read given a restart callback may guess; without may_guess, restart stays an empty
  // std::function.
  if (may_guess) {
    restart = [&read] {
      // Undoing the content means dropping all that was sunk, so xml holds only what came after
      // the last restart.
      read.xml.clear();
      ++read.restarts;
    };
  }
  read.result = ReadTextFileContent(
      file,
      [&read](std::string_view xml) {
        read.xml.append(xml);
        // Returning true keeps the read going; the sink never stops it here.
        return true;
      },
      piece_size, workers, {.bytes_read = &bytes_read, .stop = {}}, restart);
  read.bytes_counted = bytes_read;
  return read;
}

// For example, Where("UTF-8", 3, 2) gives "UTF-8, pieces of 3 on 2 workers".
std::string Where(const std::string& name, size_t piece_size, unsigned workers) {
  return name + ", pieces of " + std::to_string(piece_size) + " on " + std::to_string(workers) +
         " workers";
}

// Only the content elements, with no head or tail, as the sink receives them.
std::string ContentOf(const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) AppendContentLine(content, line);
  return content;
}

std::string DocumentOf(const std::vector<std::string>& lines) {
  // No lines give an empty document, not a template with an empty entry, as the "empty" and
  // "starts with NUL" cases expect.
  if (lines.empty()) return std::string();
  std::string document;
  AppendTemplateHead(document, "t");
  AppendEntryHead(document, "t");
  for (const std::string& line : lines) AppendContentLine(document, line);
  AppendEntryTail(document);
  AppendTemplateTail(document);
  return document;
}

// The sizes up to 7 end pieces inside four-byte UTF-8 and GB18030 forms, UTF-16 surrogate pairs
// and CR LF pairs; 64 and kTextFilePieceSize read longer runs.
constexpr size_t kPieceSizes[] = {1, 2, 3, 4, 5, 6, 7, 64, kTextFilePieceSize};

struct LineCase {
  std::string name, bytes;
  std::vector<std::string> lines;
};

// Text files and their lines.
const std::vector<LineCase>& LineCases() {
  // 200 bytes, longer than every piece size up to 64; the static vector copies it while it is
  // built on the first call.
  const std::string long_line(200, 'z');
  static const std::vector<LineCase> cases = {
      {.name = "empty", .bytes = "", .lines = {}},
      {.name = "final CR LF adds no line", .bytes = "one\r\ntwo\r\n", .lines = {"one", "two"}},
      {.name = "only CR LF", .bytes = "\r\n", .lines = {""}},
      {.name = "empty lines stay", .bytes = "\r\na\r\n\r\nb", .lines = {"", "a", "", "b"}},
      {.name = "LF only", .bytes = "a\nb\n\nc\n", .lines = {"a", "b", "", "c"}},
      {.name = "with CR LF, LF and CR stay",
       .bytes = "a\nb\r\nc\r\r\n\r",
       .lines = {"a\nb", "c\r", "\r"}},
      {.name = "up to the first NUL", .bytes = "one\r\ntw\0o\r\nthree"s, .lines = {"one", "tw"}},
      {.name = "CR LF after the NUL", .bytes = "a\nb\0\r\n"s, .lines = {"a", "b"}},
      {.name = "starts with NUL", .bytes = "\0abc"s, .lines = {}},
      {.name = "UTF-8",
       .bytes = "\xE4\xB8\xAD\r\n\xF0\x9F\x98\x80x",
       .lines = {"\xE4\xB8\xAD", "\xF0\x9F\x98\x80x"}},
      {.name = "UTF-8 mark", .bytes = "\xEF\xBB\xBF\r\nx", .lines = {"", "x"}},
      {.name = "UTF-8 mark alone", .bytes = "\xEF\xBB\xBF", .lines = {}},
      {.name = "GB18030",
       .bytes = "\xD6\xD0\xCE\xC4\r\n\xB1\xCA\x81\x30\x81\x30\x80",
       .lines = {"\xE4\xB8\xAD\xE6\x96\x87", "\xE7\xAC\x94\xC2\x80\xE2\x82\xAC"}},
      {.name = "invalid bytes",
       .bytes = "a\xFF\r\nb\x81",
       .lines = {"a\xEF\xBF\xBD", "b\xEF\xBF\xBD"}},
      {.name = "UTF-16 LE",
       .bytes = "\xFF\xFE\x2D\x4E\r\0\n\0a\0\x3D\xD8\x00\xDE"s,
       .lines = {"\xE4\xB8\xAD", "a\xF0\x9F\x98\x80"}},
      {.name = "UTF-16 BE",
       .bytes = "\xFE\xFF\x4E\x2D\0\r\0\n\0a"s,
       .lines = {"\xE4\xB8\xAD", "a"}},
      {.name = "UTF-16 up to U+0000",
       .bytes = "\xFF\xFE"
                "a\0\n\0\0\0\r\0\n\0"s,
       .lines = {"a"}},
      {.name = "UTF-16 odd byte",
       .bytes = "\xFF\xFE"
                "a\0z"s,
       .lines = {"a\xEF\xBF\xBD"}},
      {.name = "UTF-16 mark alone", .bytes = "\xFE\xFF", .lines = {}},
      {.name = "long line",
       .bytes = long_line + "\r\n" + long_line,
       .lines = {long_line, long_line}},
      {.name = "LF inside a CR LF line", .bytes = "ab\ncd\r\nef\n", .lines = {"ab\ncd", "ef\n"}},
      // A four-byte form whose third byte would be the LF: its first byte is
      // invalid, and the LF breaks the line.
      {.name = "GB18030 four-byte form cut by a line break",
       .bytes = "\x81\x30\n\x81\x30\x81\x30",
       .lines = {"\xEF\xBF\xBD"
                 "0",
                 "\xC2\x80"}},
      // At the end of the text it takes the rest into one U+FFFD instead.
      {.name = "GB18030 four-byte form cut short at the end of the file",
       .bytes = "\r\nc\r\x81\x30\n",
       .lines = {"", "c\r\xEF\xBF\xBD"}},
      {.name = "GB18030 four-byte form cut short before a NUL",
       .bytes = "a\n\x81\x30\n\0b\n"s,
       .lines = {"a", "\xEF\xBF\xBD"}},
      {.name = "UTF-16 LF inside a CR LF line",
       .bytes = "\xFF\xFE"
                "a\0\r\0\n\0b\0\n\0c\0"s,
       .lines = {"a", "b\nc"}},
      {.name = "UTF-16 BE lines and a pair",
       .bytes = "\xFE\xFF\0a\0\n\xD8\x3D\xDE\x00\0\n\0\n"s,
       .lines = {"a", "\xF0\x9F\x98\x80", ""}},
  };
  return cases;
}

// However the text is cut and on however many threads, its content elements
// are those of its lines; and those are the lines of the whole document.
TEST(TextFileLinesTest, ContentInPiecesOfAnySizeIsTheContentOfTheLines) {
  for (const LineCase& c : LineCases()) {
    // Holds the expected lines to the reference document first, so a wrong case is caught as such
    // rather than as a reader fault.
    EXPECT_EQ(DocumentOf(c.lines), testing_support::ReferenceDocument(c.bytes, "t")) << c.name;
    for (size_t piece_size : kPieceSizes) {
      for (unsigned workers : {1, 2, 8}) {
        MemoryFile file(c.bytes);
        // Without may_guess the reader is given no restart, so the content must be right on the
        // first try.
        const Content read = ReadContent(file, piece_size, workers);
        EXPECT_EQ(read.result, LinesResult::kRead) << Where(c.name, piece_size, workers);
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << Where(c.name, piece_size, workers);
      }
    }
  }
}

// A read that may guess the text's form from its first line gives the
// content of the lines, having undone a wrong guess, and counts both passes.
TEST(TextFileLinesTest, ContentReadOnAGuessIsTheContentOfTheLines) {
  for (const LineCase& c : LineCases()) {
    for (size_t piece_size : kPieceSizes) {
      for (unsigned workers : {1, 2, 8}) {
        MemoryFile file(c.bytes);
        // Any guess the reader makes must end in the same content as a read without guessing.
        const Content read = ReadContent(file, piece_size, workers, /*may_guess=*/true);
        const std::string where = Where(c.name, piece_size, workers);
        EXPECT_EQ(read.result, LinesResult::kRead) << where;
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << where;
        // A guess is undone at most once.
        EXPECT_LE(read.restarts, 1) << where;
        // Twice the size whether or not a restart happened, so a restart adds nothing to the count
        // beyond the two passes.
        EXPECT_EQ(read.bytes_counted, 2 * c.bytes.size()) << where;
      }
    }
  }
}

TEST(TextFileLinesTest, AGuessThatTheTextProvesWrongStartsTheReadingAgain) {
  struct Case {
    std::string name, bytes;
    std::vector<std::string> lines;
    bool restarts;
  };
  // In the first three cases, bytes after the first line prove the guess wrong: either they are
  // not UTF-8, or they hold a CR LF that makes only CR LF break lines. In the last two the guess
  // stands: a lone LF in a text that breaks at CR LF stays in its line, and bytes after U+0000 are
  // past the end of the text.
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
    // Each size is shorter than the 20-byte line, so the bytes that prove or keep the guess come
    // in a later piece than the first line.
    for (size_t piece_size : {4, 5, 8}) {
      for (unsigned workers : {1, 2, 8}) {
        MemoryFile file(c.bytes);
        const Content read = ReadContent(file, piece_size, workers, /*may_guess=*/true);
        const std::string where = Where(c.name, piece_size, workers);
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << where;
        // The bool field is turned into the count expected, 1 or 0.
        EXPECT_EQ(read.restarts, c.restarts ? 1 : 0) << where;
      }
    }
  }
}

TEST(TextFileLinesTest, FileThatChangesBetweenThePassesGivesTheWellFormedContentOfTheSecond) {
  struct Case {
    std::string name, first, second;
    std::vector<std::string> lines;
  };
  // The content follows the second pass's bytes but stays within the length the first pass found;
  // a mark gone in the second pass leaves its bytes to be read as text.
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
        // The first pass sees `first` and the second sees `second`; a new file for each read
        // starts again at the first pass.
        MemoryFile file(c.first, c.second);
        const Content read = ReadContent(file, piece_size, workers);
        EXPECT_EQ(read.result, LinesResult::kRead) << Where(c.name, piece_size, workers);
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << Where(c.name, piece_size, workers);
      }
    }
  }
}

TEST(TextFileLinesTest, ReadFailingOnEitherPassInPiecesOfAnySize) {
  for (size_t piece_size : kPieceSizes) {
    for (int pass : {0, 1}) {
      MemoryFile failing("a\r\nb");
      failing.FailAfter(pass, 2);
      const Content read = ReadContent(failing, piece_size, /*workers=*/1);
      EXPECT_EQ(read.result, LinesResult::kReadFailed) << pass << ", pieces of " << piece_size;
      // A failure on the first pass must leave nothing sunk; after a second-pass failure the
      // content is not checked.
      if (pass == 0) {
        EXPECT_EQ(read.xml, "") << "pieces of " << piece_size;
      }
    }
  }
}

TEST(TextFileLinesTest, ReadFailuresStopsAndCancels) {
  // 59 bytes in pieces of 4 give 15 reads per pass, on 2 workers.
  const std::string bytes = "a\r\n" + std::string(50, 'b') + "\r\nc\r\nd";
  const auto read = [](MemoryFile& file, const ContentSink& sink, const ReadHooks& hooks = {}) {
    return ReadTextFileContent(file, sink, /*piece_size=*/4, /*workers=*/2, hooks);
  };
  const ContentSink take_all = [](std::string_view) { return true; };
  for (int pass : {0, 1}) {
    MemoryFile failing(bytes);
    // A failure after 30 bytes falls inside the run of b on whichever pass it is set.
    failing.FailAfter(pass, 30);
    EXPECT_EQ(read(failing, take_all), LinesResult::kReadFailed) << pass;
  }
  MemoryFile file(bytes);
  int parts = 0;
  // Refusing the second part ends the read as stopped after exactly two sink calls.
  EXPECT_EQ(read(file, [&parts](std::string_view) { return ++parts < 2; }), LinesResult::kStopped);
  EXPECT_EQ(parts, 2);

  MemoryFile stopped(bytes);
  std::stop_source stop;
  int reads = 0;
  stopped.OnRead([&] {
    // The 20th read comes during the second pass.
    if (++reads == 20) stop.request_stop();
  });
  std::atomic<uint64_t> bytes_read = 0;
  EXPECT_EQ(read(stopped, take_all, {.bytes_read = &bytes_read, .stop = stop.get_token()}),
            LinesResult::kCancelled);
  // Cancellation still leaves bytes_read at twice the file's size, both passes counted in full.
  EXPECT_EQ(bytes_read, 2 * bytes.size());
}

}  // namespace
}  // namespace conversion
