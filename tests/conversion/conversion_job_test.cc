/*
 * Tests the single-file conversion job from input to output. A text file is decoded and split into
 * lines, the lines are wrapped in an XML template document titled after the file name, and the
 * document is written Base64-encoded as a .rux file in the run directory. The fixture gives each
 * test a fresh temporary folder, with in/ for inputs and out/ as the run directory. Expected
 * outputs are EncodeBase64 of what Document builds. Failure tests first put an earlier output in
 * place and then check that it survives byte for byte and that out/ holds no other entry;
 * ConvertOpenedTextFile takes an in-memory file so that reads can fail, count progress or ask for
 * a stop at chosen points.
 */
#include "conversion/conversion_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>

#include "conversion/base64.h"
#include "reference_document.h"
#include "support/memory_file.h"
#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/files_testing.h"

namespace conversion {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using textops::Utf8ToText;

// These 57 bytes are a multiple of 3, so their Base64 is exactly the 76 characters checked at the
// start of every output, whatever the title.
constexpr std::string_view kDeclarationAndTemplateStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"";

// The document for `title` (UTF-8) with one content element per line.
std::string Document(std::string_view title, std::initializer_list<std::string_view> lines) {
  // The fixed text is 100 bytes: 57 here, 18 after the first title, 4 after the second and 21 at
  // the end. Each line adds 21 bytes of tags and CR LF, and OutputLengthFollowsTheDocumentLength
  // relies on these counts.
  std::string document = std::string(kDeclarationAndTemplateStart) + std::string(title) +
                         "\">\r\n<entry title=\"" + std::string(title) + "\">\r\n";
  for (std::string_view line : lines)
    document += "<content>" + std::string(line) + "</content>\r\n";
  return document + "</entry>\r\n</template>";
}

// Input files live in in/, the run directory is out/.
class ConversionJobTest : public ::testing::Test {
 protected:
  // The run directory is set again for each test because FailedWritesKeepTheEarlierOutput points
  // it at a missing folder, and every test must start from out/.
  ConversionJobTest() {
    fs::create_directory(dir_.File("in"));
    fs::create_directory(dir_.File("out"));
    textops::SetRunDirectory(dir_.File("out"));
  }

  // Writes `bytes` as in/<name> and converts it. Returns the job's result.
  bool Convert(std::string_view name, std::string_view bytes) {
    const std::string path = dir_.File("in/" + std::string(name));
    WriteFile(testing_support::Utf8Path(path), bytes);
    // The UTF-8 path is turned into the program's text form before the call; the result and
    // message_ are the job's own.
    return ConvertTextFile(Utf8ToText(path), message_);
  }

  std::string Output(std::string_view name) const {
    return ReadFile(dir_.Path("out/" + std::string(name)));
  }

  // The settings of a job in the run directory that reads and writes in
  // pieces of `piece_size` bytes.
  static JobSettings Pieces(size_t piece_size) {
    JobSettings settings;
    settings.piece_size = piece_size;
    return settings;
  }

  // Lists out/ so that failure tests can check that no temporary or partial file is left beside
  // the earlier output.
  std::vector<std::string> OutputEntries() const {
    return testing_support::NamesIn(dir_.File("out"));
  }

  TempDir dir_;
  std::string message_;
};

TEST_F(ConversionJobTest, WorkedExample) {
  ASSERT_TRUE(Convert("abc.txt", "one\r\ntwo"));
  // The file's 208 characters, checked by hand against `base64 -w0` of the document.
  EXPECT_EQ(
      Output("abc.rux"),
      "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4NCjx0ZW1wbGF0ZSB0aXRsZT0iYWJjIj4NCjxl"
      "bnRyeSB0aXRsZT0iYWJjIj4NCjxjb250ZW50Pm9uZTwvY29udGVudD4NCjxjb250ZW50PnR3bzwvY29udGVudD4N"
      "CjwvZW50cnk+DQo8L3RlbXBsYXRlPg==");
  EXPECT_EQ(message_, Utf8ToText("文件已保存：" + dir_.File("out/abc.rux")));
}

TEST_F(ConversionJobTest, DocumentsForLineLayouts) {
  struct Case {
    std::string name, bytes, document;
  };
  // Every case converts t.txt, so the title is "t" and each run replaces the previous t.rux. Lines
  // break at CR LF when the text holds one and otherwise at LF, as the LF cases show.
  const Case cases[] = {
      {"final CR LF adds no line", "one\r\ntwo\r\n", Document("t", {"one", "two"})},
      {"only CR LF is one empty line", "\r\n", Document("t", {""})},
      {"empty lines stay", "\r\na\r\n\r\nb", Document("t", {"", "a", "", "b"})},
      {"LF-only file breaks at LF", "a\nb\n\nc", Document("t", {"a", "b", "", "c"})},
      {"with CR LF, LF stays in the line", "a\nb\r\nc", Document("t", {"a\nb", "c"})},
      {"taken up to the first NUL", "one\r\ntw\0o\r\nthree"s, Document("t", {"one", "tw"})},
      {"UTF-8 character before CR LF", "\xE4\xB8\xAD\r\na", Document("t", {"\xE4\xB8\xAD", "a"})},
      {"UTF-8 byte-order mark dropped", "\xEF\xBB\xBF\r\nx", Document("t", {"", "x"})},
      {"code page 936 decoded", "\xD6\xD0\xCE\xC4\r\n\xB1\xCA",
       Document("t", {"\xE4\xB8\xAD\xE6\x96\x87", "\xE7\xAC\x94"})},
      {"invalid bytes replaced", "a\xFF\r\nb", Document("t", {"a\xEF\xBF\xBD", "b"})},
      {"UTF-16 LE with mark", "\xFF\xFE\x2D\x4E\r\0\n\0a\0"s, Document("t", {"\xE4\xB8\xAD", "a"})},
      {"UTF-16 BE with mark", "\xFE\xFF\x4E\x2D\0\r\0\n\0a"s, Document("t", {"\xE4\xB8\xAD", "a"})},
      {"UTF-16 taken up to a NUL character",
       "\xFF\xFE"
       "a\0\0\0b\0"s,
       Document("t", {"a"})},
      {"markup escaped", "</content>\r\na&b", Document("t", {"&lt;/content&gt;", "a&amp;b"})},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Convert("t.txt", c.bytes)) << c.name;
    EXPECT_EQ(Output("t.rux"), EncodeBase64(c.document)) << c.name;
  }
}

TEST_F(ConversionJobTest, OutputLengthFollowsTheDocumentLength) {
  // N = 100 + 2T + sum(21 + L) and the file holds 4 * ceil(N / 3) characters.
  const std::string lines[] = {"x", "hello", std::string(1000, 'z')};
  for (int count = 1; count <= 3; ++count) {
    std::string text;
    // With the title "name", T is 4, so the single line "x" gives N = 108 + 22 = 130 and (130 + 2)
    // / 3 * 4 = 176 characters. Adding 2 before dividing by 3 is ceil(N / 3) in integer
    // arithmetic.
    size_t n = 100 + 2 * 4;  // title "name"
    for (int i = 0; i < count; ++i) {
      text += lines[i] + "\r\n";
      n += 21 + lines[i].size();
    }
    ASSERT_TRUE(Convert("name.txt", text));
    const std::string output = Output("name.rux");
    EXPECT_EQ(output.size(), (n + 2) / 3 * 4) << count;
    EXPECT_EQ(output.substr(0, 76),
              "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4NCjx0ZW1wbGF0ZSB0aXRsZT0i");
  }
}

TEST_F(ConversionJobTest, TemplateIsNamedAfterTheFile) {
  struct Case {
    std::string file, output, title;
  };
  // The title is the file name without its final ".txt", so x.tar keeps its inner dot and ".txt"
  // gives an empty title. A quote is escaped as &quot; in the attribute, while the output file
  // name keeps it as it is.
  const Case cases[] = {
      {"笔记.txt", "笔记.rux", "笔记"},
      {"x.tar.txt", "x.tar.rux", "x.tar"},
      {".txt", ".rux", ""},
      {"my notes.txt", "my notes.rux", "my notes"},
#ifndef _WIN32
      {"a\"b.txt", "a\"b.rux", "a&quot;b"},  // no file name on Windows
#endif
      {"한글.txt", "한글.rux", "한글"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Convert(c.file, "x")) << c.file;
    EXPECT_EQ(Output(c.output), EncodeBase64(Document(c.title, {"x"}))) << c.file;
    EXPECT_EQ(message_, Utf8ToText("文件已保存：" + dir_.File("out/" + c.output))) << c.file;
  }
}

TEST_F(ConversionJobTest, SecondRunHoldsOnlyItsOwnLines) {
  ASSERT_TRUE(Convert("a.txt", "one\r\ntwo\r\nthree"));
  // b.rux must hold only "four": the lines of a.txt from the job before must not carry over.
  ASSERT_TRUE(Convert("b.txt", "four"));
  EXPECT_EQ(Output("b.rux"), EncodeBase64(Document("b", {"four"})));
}

TEST_F(ConversionJobTest, MissingFileLeavesMessageAndWritesNothing) {
  message_ = "before";
  // Called directly because no input file is written; the message keeps its earlier value rather
  // than being cleared.
  EXPECT_FALSE(ConvertTextFile(dir_.File("in/missing.txt"), message_));
  EXPECT_EQ(message_, "before");
  EXPECT_TRUE(OutputEntries().empty());
}

TEST_F(ConversionJobTest, EmptyFileKeepsTheEarlierOutput) {
  WriteFile(dir_.Path("out/e.rux"), "earlier");
  // Each of these counts as empty: no bytes at all, a NUL first so that nothing is taken, and a
  // UTF-16 LE mark followed by a NUL character.
  for (const std::string& bytes : {""s, "\0abc"s, "\xFF\xFE\0\0"s}) {
    EXPECT_FALSE(Convert("e.txt", bytes));
    EXPECT_EQ(message_, Utf8ToText("该txt文件内容为空，或太少。"));
    EXPECT_EQ(Output("e.rux"), "earlier");
  }
}

TEST_F(ConversionJobTest, FailedWritesKeepTheEarlierOutput) {
  const std::string failure = Utf8ToText("w.rux文件写入失败。");

  WriteFile(dir_.Path("out/w.rux"), "earlier");
  // With the earlier file read-only, putting the new output in its place fails.
  fs::permissions(dir_.File("out/w.rux"), fs::perms::owner_read);
  EXPECT_FALSE(Convert("w.txt", "line"));
  EXPECT_EQ(message_, failure);
  EXPECT_EQ(Output("w.rux"), "earlier");

  fs::permissions(dir_.File("out/w.rux"), fs::perms::owner_read | fs::perms::owner_write);
#ifndef _WIN32
  // A 200-character line gives a 323-byte document, 432 Base64 characters, which is past the
  // 100-byte file size limit, so the write fails.
  EXPECT_FALSE(testing_support::WithFileSizeLimit(
      100, [this] { return Convert("w.txt", std::string(200, 'x')); }));
  EXPECT_EQ(message_, failure);
  EXPECT_EQ(Output("w.rux"), "earlier");
#endif
  // The flush to disk, the last write, fails.
  textops::MakeFlushesFailForTesting(true);
  EXPECT_FALSE(Convert("w.txt", "line"));
  textops::MakeFlushesFailForTesting(false);
  EXPECT_EQ(message_, failure);
  EXPECT_EQ(Output("w.rux"), "earlier");
  // Still one entry: the failed flush leaves no temporary file behind.
  EXPECT_EQ(OutputEntries(), std::vector<std::string>{"w.rux"});

  // A run directory that does not exist makes the write fail as well.
  textops::SetRunDirectory(dir_.File("gone"));
  EXPECT_FALSE(Convert("w.txt", "line"));
  EXPECT_EQ(message_, failure);
}

TEST_F(ConversionJobTest, ReadFailingPartWayNamesTheFile) {
  WriteFile(dir_.File("out/r.rux"), "earlier");
  // A text that is not UTF-8 and holds no CR LF is read whole on both
  // passes; a UTF-8 text larger than a piece only on the second.
  const std::string not_utf8 = "\xFF" + std::string(100, 'x') + "\n" + std::string(100, 'y');
  // Both texts are 202 bytes, more than the 150 given to FailAfter. The message names the path as
  // it was passed in, not a full path.
  const std::string utf8 = std::string(100, 'x') + "\r\n" + std::string(100, 'y');
  const std::pair<std::string, int> cases[] = {{not_utf8, 0}, {not_utf8, 1}, {utf8, 1}};
  for (const auto& [text, pass] : cases) {
    for (size_t piece_size : {size_t{1}, size_t{4}, kTextFilePieceSize}) {
      testing_support::MemoryFile file(text);
      file.FailAfter(pass, 150);
      EXPECT_FALSE(ConvertOpenedTextFile(&file, "in/r.txt", message_, Pieces(piece_size)))
          << text.front() << " " << pass << " " << piece_size;
      EXPECT_EQ(message_, Utf8ToText("无法读取文件：in/r.txt"));
      EXPECT_EQ(Output("r.rux"), "earlier");
      EXPECT_EQ(OutputEntries(), std::vector<std::string>{"r.rux"});
    }
  }
}

TEST_F(ConversionJobTest, CountsItsProgressAndStopsWhenAsked) {
  WriteFile(dir_.File("out/s.rux"), "earlier");
  const std::string bytes = std::string(100, 'x') + "\r\n" + std::string(100, 'y');
  // Pieces of 8 bytes read up to 72 at once: three reads a pass.
  for (size_t stop_after : {size_t{0}, size_t{2}, size_t{4}}) {
    testing_support::MemoryFile file(bytes);
    JobProgress progress;
    std::stop_source stop;
    JobSettings settings = Pieces(8);
    settings.progress = &progress;
    settings.stop = stop.get_token();
    size_t reads = 0;
    // The stop comes from the job's own file here: read number `stop_after`
    // asks for it.
    file.OnRead([&] {
      if (reads++ == stop_after) stop.request_stop();
    });
    EXPECT_FALSE(ConvertOpenedTextFile(&file, "s.txt", message_, settings)) << stop_after;
    EXPECT_EQ(message_, Utf8ToText("转换已取消。"));
    EXPECT_EQ(progress.total, 2 * bytes.size());
    EXPECT_EQ(Output("s.rux"), "earlier");
    EXPECT_EQ(OutputEntries(), std::vector<std::string>{"s.rux"});
  }
  testing_support::MemoryFile file(bytes);
  JobProgress progress;
  JobSettings settings = Pieces(8);
  settings.progress = &progress;
  EXPECT_TRUE(ConvertOpenedTextFile(&file, "s.txt", message_, settings));
  // Without a stop, both passes are read through, so done reaches the same 404.
  EXPECT_EQ(progress.done, progress.total);
}

TEST_F(ConversionJobTest, FileEmptiedBetweenThePassesWritesNothing) {
  WriteFile(dir_.File("out/e.rux"), "earlier");
  // The second content is what the second pass reads: the file is empty by then, although the
  // first pass found lines.
  testing_support::MemoryFile file("one\r\ntwo", "");
  EXPECT_FALSE(ConvertOpenedTextFile(&file, "e.txt", message_, Pieces(kTextFilePieceSize)));
  EXPECT_EQ(message_, Utf8ToText("该txt文件内容为空，或太少。"));
  EXPECT_EQ(Output("e.rux"), "earlier");
  EXPECT_EQ(OutputEntries(), std::vector<std::string>{"e.rux"});
}

TEST_F(ConversionJobTest, PiecesOfAnySizeGiveTheSameFile) {
  // Lines longer than the pieces, markup and characters across their ends.
  const std::string bytes = "\xEF\xBB\xBF" + std::string(40, 'a') +
                            "&<>\r\n\xE4\xB8\xAD\xEF\xBF\xBE" + std::string(30, 'b') +
                            "\r\n\r\n\x01x";
  const std::string expected = EncodeBase64(testing_support::ReferenceDocument(bytes, "p"));
  // Piece sizes from 1 to 16 put piece ends inside the byte-order mark, the three-byte characters,
  // CR LF and the markup, and the output must match the reference for each size.
  for (size_t piece_size = 1; piece_size <= 16; ++piece_size) {
    testing_support::MemoryFile file(bytes);
    EXPECT_TRUE(ConvertOpenedTextFile(&file, "p.txt", message_, Pieces(piece_size)));
    EXPECT_EQ(Output("p.rux"), expected) << piece_size;
  }
}

}  // namespace
}  // namespace conversion
