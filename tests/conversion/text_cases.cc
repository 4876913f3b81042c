/*
 * Shared helpers and cases for the text reader tests. ReadContent runs ReadTextFileContent on a
 * MemoryFile and gathers the XML content it passes to the sink. ContentOf and DocumentOf build the
 * expected output from lines with the template_document writers. FormCases and LineBreakCases pair
 * text files with the lines each must yield, and ExpectTheContentOfTheLines checks each case
 * against ReferenceDocument and against reads at every piece size on 1, 2 and 8 workers.
 */
#include "text_cases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string_view>

#include "conversion/template_document.h"
#include "reference_document.h"
#include "textops/codepage.h"

namespace testing_support {

using namespace std::string_literals;

Content ReadContent(MemoryFile& file, size_t piece_size, unsigned workers, bool may_guess,
                    conversion::TextEncoding encoding) {
  // Filled by the sink and restart lambdas below, which capture it by reference and run only
  // during the call.
  Content read;
  // Counted locally and copied out after the read; the stop token stays empty, so the read is
  // never cancelled.
  std::atomic<uint64_t> bytes_read = 0;
  std::function<void()> restart;
  // Without may_guess, restart stays an empty std::function.
  if (may_guess) {
    restart = [&read] {
      // A restart throws away everything sunk so far, so xml holds only the content given after
      // the last restart.
      read.xml.clear();
      ++read.restarts;
    };
  }
  read.result = conversion::ReadTextFileContent(
      file,
      [&read](std::string_view xml) {
        read.xml.append(xml);
        // Returning true asks the reader to go on; a false return would end the read as stopped.
        return true;
      },
      piece_size, workers, {.bytes_read = &bytes_read, .stop = {}}, restart, encoding);
  read.bytes_counted = bytes_read;
  return read;
}

// For example, Where("UTF-8", 3, 2) gives "UTF-8, pieces of 3 on 2 workers".
std::string Where(const std::string& name, size_t piece_size, unsigned workers) {
  return name + ", pieces of " + std::to_string(piece_size) + " on " + std::to_string(workers) +
         " workers";
}

// Gives only the content elements, with no template or entry head or tail, matching what the sink
// receives.
std::string ContentOf(const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) conversion::AppendContentLine(content, line);
  return content;
}

std::string DocumentOf(const std::vector<std::string>& lines) {
  // No lines give an empty document rather than a template with an empty entry, which the "empty"
  // and "starts with NUL" cases rely on.
  if (lines.empty()) return std::string();
  std::string document;
  conversion::AppendTemplateHead(document, "t");
  conversion::AppendEntryHead(document, "t");
  for (const std::string& line : lines) conversion::AppendContentLine(document, line);
  conversion::AppendEntryTail(document);
  conversion::AppendTemplateTail(document);
  return document;
}

namespace {

// 我們今天在台北開會，討論新的軟體設計。 and 佢哋請大家準時出席，並帶好相關文件。 in
// Big5-HKSCS, from iconv.
constexpr std::string_view kBig5Meeting =
    "\xA7\xDA\xAD\xCC\xA4\xB5\xA4\xD1\xA6\x62\xA5\x78\xA5\x5F\xB6\x7D\xB7\x7C\xA1\x41\xB0\x51"
    "\xBD\xD7\xB7\x73\xAA\xBA\xB3\x6E\xC5\xE9\xB3\x5D\xAD\x70\xA1\x43";
constexpr std::string_view kBig5Documents =
    "\xCA\x5C\x92\x5D\xBD\xD0\xA4\x6A\xAE\x61\xB7\xC7\xAE\xC9\xA5\x58\xAE\x75\xA1\x41\xA8\xC3"
    "\xB1\x61\xA6\x6E\xAC\xDB\xC3\xF6\xA4\xE5\xA5\xF3\xA1\x43";

}  // namespace

// Built on the first call and kept for the rest of the program; callers get a reference to the
// same vector each time.
const std::vector<LineCase>& FormCases() {
  // The cases show that a byte-order mark yields no text, every invalid or cut-short sequence
  // becomes one U+FFFD, and in UTF-16 the text ends at U+0000 just as byte text ends at NUL.
  static const std::vector<LineCase> cases = {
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
      // Big5 that tells itself from GB18030; 佢 is CA 5C, a trail in ASCII.
      {.name = "Big5, a last pair cut short",
       .bytes = std::string(kBig5Meeting) + "\r\n" + std::string(kBig5Documents) + "\xA4",
       .lines = {"我們今天在台北開會，討論新的軟體設計。",
                 "佢哋請大家準時出席，並帶好相關文件。\xEF\xBF\xBD"}},
      {.name = "Big5, LF",
       .bytes = std::string(kBig5Meeting) + "\n\n" + std::string(kBig5Documents) + "\n",
       .lines = {"我們今天在台北開會，討論新的軟體設計。", "",
                 "佢哋請大家準時出席，並帶好相關文件。"}},
      // A pair that Big5 lacks (B0 80): the whole text is GB18030.
      {.name = "Big5 with a pair it lacks",
       .bytes = std::string(kBig5Meeting) + "\xB0\x80\n" + std::string(kBig5Documents),
       .lines = {textops::TextToUtf8(std::string(kBig5Meeting) + "\xB0\x80"),
                 textops::TextToUtf8(kBig5Documents)}},
      {.name = "UTF-16 BE lines and a pair",
       .bytes = "\xFE\xFF\0a\0\n\xD8\x3D\xDE\x00\0\n\0\n"s,
       .lines = {"a", "\xF0\x9F\x98\x80", ""}},
  };
  return cases;
}

const std::vector<LineCase>& LineBreakCases() {
  // Used only while the static vector is first built, which copies it into the two cases, so it
  // need not outlive the call.
  const std::string long_line(200, 'z');
  // The cases show the rules: a final line break adds no line, a text holding any CR LF breaks
  // only at CR LF and keeps lone LF and CR inside lines, a text without one breaks at LF, and text
  // ends at the first NUL.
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
      {.name = "long line",
       .bytes = long_line + "\r\n" + long_line,
       .lines = {long_line, long_line}},
      {.name = "LF inside a CR LF line", .bytes = "ab\ncd\r\nef\n", .lines = {"ab\ncd", "ef\n"}},
  };
  return cases;
}

void ExpectTheContentOfTheLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    // First checks the expected lines against the reference document built from the bytes, so the
    // case list itself is held to the reference before the reader is.
    EXPECT_EQ(DocumentOf(c.lines), ReferenceDocument(c.bytes, "t")) << c.name;
    for (size_t piece_size : kPieceSizes) {
      for (unsigned workers : {1, 2, 8}) {
        MemoryFile file(c.bytes);
        const Content read = ReadContent(file, piece_size, workers);
        // The failing case, piece size and worker count are named on each failure.
        EXPECT_EQ(read.result, conversion::ReadResult::kRead) << Where(c.name, piece_size, workers);
        EXPECT_EQ(read.xml, ContentOf(c.lines)) << Where(c.name, piece_size, workers);
      }
    }
  }
}

}  // namespace testing_support
