/*
 * Tests ReadTemplateFile, which takes a Base64 file holding a template XML document and reports
 * its title, entries and lines to a visitor. Each document is encoded with EncodeBase64 and put in
 * a MemoryFile. ReadFile reads it and records the visitor calls with a TemplateRecorder.
 * ReadDocument repeats the read at several piece sizes and requires the same result, record and
 * reason from each. The cases cover the XML forms that are accepted, refusals with line-numbered
 * reasons, bad Base64, the earlier programs' layout read after a restart, and the ways a read ends
 * early: a failed read, a visitor that stops, or a stop request.
 */
#include "conversion/template_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "conversion/base64.h"
#include "recorded_template.h"
#include "support/memory_file.h"

namespace conversion {
namespace {

using testing_support::RecordedEntry;
using testing_support::RecordedTemplate;
using namespace std::string_literals;

// The declaration ended by CR LF; both the "as the program writes it" case and EarlierDocument
// begin with exactly these bytes.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Everything one read gave: the reader's result, the visitor calls the recorder kept, the reason
// string, and how many times the reader called Restart.
struct Reading {
  TemplateReadResult result;
  RecordedTemplate recorded;
  std::string reason;
  int restarts = 0;
};

// Reads the template file `file` in pieces of `piece_size` bytes.
Reading ReadFile(const std::string& file, size_t piece_size = kTemplateFilePieceSize) {
  testing_support::MemoryFile input(file);
  testing_support::TemplateRecorder recorder;
  Reading reading;
  // The reason is passed by reference and compared across piece sizes even when the read succeeds,
  // so it must come out the same however the file is cut.
  reading.result = ReadTemplateFile(input, recorder, reading.reason, piece_size);
  // Only a complete read must leave the recorder's calls in order; refused reads are judged by
  // result and reason alone.
  if (reading.result == TemplateReadResult::kRead) {
    EXPECT_TRUE(recorder.in_order());
  }
  reading.recorded = recorder.recorded();
  reading.restarts = recorder.restarts();
  return reading;
}

// Reads the template file of `document`, whole and in pieces cut at many
// places, and checks that every reading tells the same.
Reading ReadDocument(std::string_view document) {
  // Encoded once, so every reading below sees the same Base64 text and the piece sizes cut that
  // text rather than the document.
  const std::string file = EncodeBase64(document);
  Reading whole = ReadFile(file);
  // Sizes 1, 3 and 5 are not multiples of four, so their pieces end inside Base64 groups as well
  // as inside multi-byte characters of the decoded document.
  for (size_t piece_size : {1, 3, 5, 64, 1000}) {
    const Reading piecewise = ReadFile(file, piece_size);
    // Restart counts are not compared here; only the whole reading's count is returned to the
    // callers.
    EXPECT_EQ(piecewise.result, whole.result) << piece_size;
    EXPECT_EQ(piecewise.recorded, whole.recorded) << piece_size;
    EXPECT_EQ(piecewise.reason, whole.reason) << piece_size;
  }
  // The reading at the default piece size is the one callers check against their expectations.
  return whole;
}

// The record of a template titled abc with one entry titled abc holding the lines one and two,
// which is what most accepted documents below must give.
const RecordedTemplate kAbc = {.title = "abc",
                               .entries = {{.title = "abc", .lines = {"one", "two"}}}};

TEST(TemplateReaderTest, ReadsEveryLexicalFormOfTheGrammar) {
  // The expected records show the rules: references and CDATA are decoded, tabs and line ends in
  // attribute values become spaces, CR LF and lone CR in text become LF, a missing title reads as
  // empty, and each content element, even an empty one, is one line.
  const struct {
    const char* name;
    std::string document;
    RecordedTemplate expected;
  } kCases[] = {
      {.name = "as the program writes it",
       .document = std::string(kDeclaration) +
                   "<template title=\"abc\">\r\n<entry title=\"abc\">\r\n"
                   "<content>one</content>\r\n<content>two</content>\r\n</entry>\r\n</template>",
       .expected = kAbc},
      {.name = "no declaration, no whitespace",
       .document = "<template title=\"abc\"><entry title=\"abc\"><content>one</content>"
                   "<content>two</content></entry></template>",
       .expected = kAbc},
      {.name = "byte-order mark, single quotes, lower case, standalone",
       .document = "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes' ?>"
                   "<template title='abc'><entry title='abc'><content>one</content>"
                   "<content>two</content></entry></template>\n",
       .expected = kAbc},
      {.name = "comments and processing instructions wherever they may stand",
       .document = "<?xml version=\"1.0\"?><!-- a - comment --><?app data?>\n"
                   "<template title=\"abc\"><!----><entry title=\"abc\"><?x?>"
                   "<content>o<!-- in the line -->n<?y z?>e</content>"
                   "<content>two</content><!--x--></entry></template><!--end--><?p?> \n",
       .expected = kAbc},
      {.name = "spaces in tags, other attributes, either order",
       .document = "<template\r\n id=\"1\"  title = 'abc' ><entry a='x' title=\"abc\"\t>"
                   "<content\nlang=\"zh\" title=\"not a title\">one</content >"
                   "<content>two</content\r\n></entry ></template\t>",
       .expected = kAbc},
      {.name = "references and CDATA",
       .document = "<template title=\"&lt;&amp;&gt;&apos;&quot;&#x4E2D;&#20013;\">"
                   "<entry title=\"&#9;a&#10;\">"
                   "<content>&lt;b&gt; &amp;amp; &#x1F600; &#13;</content>"
                   "<content><![CDATA[<b>&amp;]]]]><![CDATA[>]]]></content>"
                   "<content>a]b]]c > ]</content></entry></template>",
       .expected = {.title = "<&>'\"中中",
                    .entries = {{.title = "\ta\n",
                                 .lines = {"<b> &amp; \xF0\x9F\x98\x80 \r", "<b>&amp;]]>]",
                                           "a]b]]c > ]"}}}}},
      {.name = "line ends in text and attribute values",
       .document = "<template title=\"a\tb\r\nc\rd\ne\"><entry>"
                   "<content>1\r\n2\r3\n4</content><content><![CDATA[5\r\n6\r]]></content>"
                   "</entry></template>",
       .expected = {.title = "a b c d e",
                    .entries = {{.title = "", .lines = {"1\n2\n3\n4", "5\n6\n"}}}}},
      {.name = "empty elements and missing titles",
       .document = "<template><entry title=\"x\"/><entry><content/><content></content>"
                   "</entry></template>",
       .expected = {.title = "",
                    .entries = {{.title = "x", .lines = {}}, {.title = "", .lines = {"", ""}}}}},
      {.name = "no entry",
       .document = "<template title='t'/>",
       .expected = {.title = "t", .entries = {}}},
      {.name = "Chinese, and characters that need every UTF-8 length",
       .document = std::string(kDeclaration) +
                   "<template title=\"笔记\">\r\n<entry title=\"第1章\">\r\n"
                   "<content>中文，标点。\xC2\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80</content>\r\n"
                   "</entry>\r\n<entry title=\"第2章\">\r\n<content>二</content>\r\n</entry>\r\n"
                   "</template>",
       .expected = {.title = "笔记",
                    .entries = {{.title = "第1章",
                                 .lines = {"中文，标点。\xC2\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80"}},
                                {.title = "第2章", .lines = {"二"}}}}},
  };
  for (const auto& c : kCases) {
    // Failures name the case that failed, since every case runs through the same loop.
    SCOPED_TRACE(c.name);
    // ReadDocument also checks that every piece size agrees with the whole reading.
    const Reading reading = ReadDocument(c.document);
    EXPECT_EQ(reading.result, TemplateReadResult::kRead) << reading.reason;
    EXPECT_EQ(reading.recorded, c.expected);
    // No restart shows the XML reading accepted the document itself, with no fallback to the
    // earlier layout.
    EXPECT_EQ(reading.restarts, 0);
  }
}

// The Base64 text may be broken into lines or surrounded by spaces, tabs and newlines, and the
// reader must skip that whitespace and still decode the same template.
TEST(TemplateReaderTest, ReadsBase64WrappedOrSpaced) {
  const std::string document = std::string(kDeclaration) +
                               "<template title=\"abc\"><entry title=\"abc\"><content>one"
                               "</content><content>two</content></entry></template>";
  std::string wrapped;
  const std::string file = EncodeBase64(document);
  // Cuts 76-character lines, each ended by CR LF; append with a count past the end copies only
  // what is left, so the last line may be shorter.
  for (size_t start = 0; start < file.size(); start += 76) {
    wrapped.append(file, start, 76).append("\r\n");
  }
  for (const std::string& text : {wrapped, " " + file + " \n", "\t" + wrapped + "\n\n"}) {
    // Pieces of 7 end at places that fall on neither a Base64 group boundary nor a 78-byte line
    // boundary.
    const Reading reading = ReadFile(text, 7);
    EXPECT_EQ(reading.result, TemplateReadResult::kRead) << reading.reason;
    EXPECT_EQ(reading.recorded, kAbc);
  }
}

TEST(TemplateReaderTest, RefusesWhatIsNotATemplateSayingWhatAndWhere) {
  const std::string head = "<template title=\"t\">\n<entry>\n";
  const std::string tail = "</entry>\n</template>";
  const struct {
    std::string document;
    const char* reason;
  } kCases[] = {
      {"", "第 1 行：没有 template 元素"},
      {"  \n<!-- nothing -->\n", "第 3 行：没有 template 元素"},
      {"<entry/>", "第 1 行：不认识的元素 entry"},
      {head + "<content><b>x</b></content>\n" + tail, "第 3 行：不认识的元素 b"},
      {head + "<content>1</content>\n<content>2</content>\n<line/>" + tail,
       "第 5 行：不认识的元素 line"},
      {"<template>\n<entry/>\n<template/></template>", "第 3 行：不认识的元素 template"},
      {"<template>x<entry/></template>", "第 1 行：元素之间有文字"},
      {"<template>\n<entry>&amp;<content/></entry></template>", "第 2 行：元素之间有文字"},
      {"<template><![CDATA[ x ]]></template>", "第 1 行：元素之间有文字"},
      {"text<template/>", "第 1 行：元素之外有文字"},
      {"<template/>\n<template/>", "第 2 行：根元素之后有内容"},
      {"<template/>x", "第 1 行：根元素之后有内容"},
      {"<!DOCTYPE template [<!ENTITY x \"y\">]><template title=\"&x;\"/>",
       "第 1 行：不接受文档类型声明（DOCTYPE）"},
      {"<template title=\"&x;\"/>", "第 1 行：未定义的实体 &x;"},
      {head + "<content>&nbsp;</content>" + tail, "第 3 行：未定义的实体 &nbsp;"},
      {head + "<content>&#0;</content>" + tail, "第 3 行：字符引用有误"},
      {head + "<content>&#xD800;</content>" + tail, "第 3 行：字符引用有误"},
      {head + "<content>&#x;</content>" + tail, "第 3 行：字符引用有误"},
      {head + "<content>&#12a;</content>" + tail, "第 3 行：字符引用有误"},
      {head + "<content>\x01</content>" + tail, "第 3 行：XML 中不允许的字符"},
      {head + "<content>\xEF\xBF\xBE</content>" + tail, "第 3 行：XML 中不允许的字符"},
      {head + "<content>\xB1\xCA</content>" + tail, "第 3 行：不是 UTF-8 编码"},
      {head + "<content>\xC0\xAF</content>" + tail, "第 3 行：不是 UTF-8 编码"},
      {head + "<content>\xED\xA0\x80</content>" + tail, "第 3 行：不是 UTF-8 编码"},
      {"<template title=\"\xE4\xB8\"/>", "第 1 行：不是 UTF-8 编码"},
      {head + "<content>a]]>b</content>" + tail, "第 3 行：文字中有“]]>”"},
      {"<template>\n<!-- a -- b -->", "第 2 行：注释中有“--”"},
      {"<template title=\"a<b\"/>", "第 1 行：属性值中有“<”"},
      {"<template title=\"a\" title=\"b\"/>", "第 1 行：属性 title 重复"},
      {"<template title=a/>", "第 1 行：XML 格式有误"},
      {"<template title=\"a\"x=\"b\"/>", "第 1 行：XML 格式有误"},
      {"<template>\n</entry>", "第 2 行：结束标签 entry 与开始标签 template 不配对"},
      {head + "<content>1</content>\n", "第 4 行：文档不完整"},
      {"<template title=\"t", "第 1 行：文档不完整"},
      {"<?xml version=\"1.1\"?><template/>", "第 1 行：不支持的 XML 版本 1.1"},
      {"<?xml version=\"1.0\" encoding=\"GBK\"?><template/>", "第 1 行：不支持的编码 GBK"},
      {"<?xml encoding=\"UTF-8\"?><template/>", "第 1 行：XML 声明有误"},
      {"<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><template/>",
       "第 1 行：XML 声明有误"},
      {"\n<?xml version=\"1.0\"?><template/>", "第 2 行：XML 声明不在文档开头"},
      {"<template/><?xml version=\"1.0\"?>", "第 1 行：XML 声明不在文档开头"},
      {"<template><![CDAT[x]]></template>", "第 1 行：XML 格式有误"},
  };
  for (const auto& c : kCases) {
    // The documents hold control bytes and bytes that are not UTF-8, so the trace prints them
    // escaped rather than raw.
    SCOPED_TRACE(testing::PrintToString(c.document));
    const Reading reading = ReadDocument(c.document);
    // Every refusal must also agree across all piece sizes, which ReadDocument checks.
    EXPECT_EQ(reading.result, TemplateReadResult::kRefused);
    EXPECT_EQ(reading.reason, c.reason);
  }
}

// "<template/>" is 11 bytes, so its Base64 is 16 characters ending in one '='. The variants add a
// second '=', drop the first two characters, put a '*' in front, add a group after the padding, or
// put a '-' inside.
TEST(TemplateReaderTest, RefusesBase64ThatIsNot) {
  const std::string file = EncodeBase64("<template/>");
  for (const std::string& text : {file + "=", file.substr(2), "*" + file, file + "AAAA",
                                  file.substr(0, 8) + "-" + file.substr(8)}) {
    // The reason names no document line, and it must be the same whichever piece of 5 holds the
    // fault.
    const Reading reading = ReadFile(text, 5);
    EXPECT_EQ(reading.result, TemplateReadResult::kRefused) << text;
    EXPECT_EQ(reading.reason, "Base64 编码有误") << text;
  }
}

// Documents laid out as the earlier programs wrote them, whose lines went in
// as they stood.
std::string EarlierDocument(std::string_view title, std::initializer_list<std::string> lines) {
  // Writes the declaration, then template and entry tags both titled `title`, with CR LF after
  // each tag line and none after the closing template tag.
  std::string document = std::string(kDeclaration) + "<template title=\"" + std::string(title) +
                         "\">\r\n<entry title=\"" + std::string(title) + "\">\r\n";
  // Each line is inserted raw, without escaping, so markup, ampersands or non-UTF-8 bytes in a
  // line make the document ill-formed XML.
  for (const std::string& line : lines) document += "<content>" + line + "</content>\r\n";
  return document + "</entry>\r\n</template>";
}

// A document the XML reader refuses, but which has exactly this layout, is read again with one
// Restart. Lines come back as written, and lines that are not UTF-8 are decoded as GB18030. A
// well-formed one is read as XML, so "&amp;" becomes "&" and a lone CR becomes LF.
TEST(TemplateReaderTest, ReadsTheEarlierProgramsLayoutWhereTheXmlIsRefused) {
  const struct {
    const char* name;
    std::string document;
    std::vector<std::string> lines;
    int restarts;
  } kCases[] = {
      {.name = "raw markup",
       .document = EarlierDocument("标题", {"a < b && c", "<b>bold</b>", "</content>", "x]]>y"}),
       .lines = {"a < b && c", "<b>bold</b>", "</content>", "x]]>y"},
       .restarts = 1},
      {.name = "code page 936 lines, all read as GB18030",
       .document = EarlierDocument("标题", {"\xB1\xCA\xBC\xC7", "ascii", "\xA1\xA2 & <"}),
       .lines = {"笔记", "ascii", "\xE3\x80\x81 & <"},
       .restarts = 1},
      {.name = "lone CR and LF in lines, empty lines",
       .document = EarlierDocument("标题", {"a\rb\nc<", "", "\r"}),
       .lines = {"a\rb\nc<", "", "\r"},
       .restarts = 1},
      {.name = "well-formed: read as XML",
       .document = EarlierDocument("标题", {"a &amp; b", "\r"}),
       .lines = {"a & b", "\n"},
       .restarts = 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Reading reading = ReadDocument(c.document);
    EXPECT_EQ(reading.result, TemplateReadResult::kRead) << reading.reason;
    EXPECT_EQ(
        reading.recorded,
        (RecordedTemplate{.title = "标题", .entries = {{.title = "标题", .lines = c.lines}}}));
    // One restart marks the fallback to the layout; zero marks a plain XML reading.
    EXPECT_EQ(reading.restarts, c.restarts);
  }
  // A document that strays from the layout is refused for what the XML
  // reader found.
  const struct {
    std::string document;
    const char* reason;
  } kStrays[] = {
      {EarlierDocument("t", {"a<b"}) + "\r\n", "第 4 行：不认识的元素 b"},
      {" " + EarlierDocument("t", {"a<b"}), "第 1 行：XML 声明不在文档开头"},
      {std::string(kDeclaration) +
           "<template title=\"t\">\r\n<entry title=\"t\">\r\n<content>a<b</content>\r\n"
           "<content>x</content></entry>\r\n</template>",
       "第 4 行：不认识的元素 b"},
      {EarlierDocument("t", {"\xB1\xCA", "a\r\nb"}), "第 4 行：不是 UTF-8 编码"},
  };
  for (const auto& c : kStrays) {
    const Reading reading = ReadDocument(c.document);
    EXPECT_EQ(reading.result, TemplateReadResult::kRefused) << c.document;
    EXPECT_EQ(reading.reason, c.reason);
  }
}

// A visitor that stops the reading at its `stop_at`th call.
class StoppingVisitor final : public TemplateVisitor {
 public:
  // With stop_at 0 the visitor never stops, because calls_ is at least 1 after its increment and
  // so never equals 0.
  explicit StoppingVisitor(int stop_at) : stop_at_(stop_at) {}
  bool StartTemplate(std::string_view) override { return Call(); }
  bool StartEntry(std::string_view) override { return Call(); }
  bool AppendToLine(std::string_view) override { return Call(); }
  bool EndLine() override { return Call(); }
  bool EndEntry() override { return Call(); }
  bool Restart() override { return Call(); }
  // After a full read with stop_at 0, this is the number of calls that read makes, which the test
  // uses to try every stopping point.
  int calls() const { return calls_; }

 private:
  // Counts the call first, then returns false only on the stop_at-th call.
  bool Call() { return ++calls_ != stop_at_; }
  const int stop_at_;
  int calls_ = 0;
};

TEST(TemplateReaderTest, EndsAtAFailedReadAStopOrAVisitorThatStops) {
  // xml is well-formed and read in one pass. layout holds "<", "&" and bytes that are not UTF-8,
  // so it is read a second time as the earlier layout.
  const std::string xml = EncodeBase64(EarlierDocument("t", {"one", "two", "three"}));
  const std::string layout = EncodeBase64(EarlierDocument("t", {"<", "&", "\xB1\xCA"}));
  for (const std::string& file : {xml, layout}) {
    std::string reason;
    // Failing the first reading at each of these points, 0 included, must end in kReadFailed for
    // both documents.
    for (size_t fail_after : {0, 10, 100, 150}) {
      testing_support::MemoryFile input(file);
      input.FailAfter(0, fail_after);
      StoppingVisitor visitor(0);
      EXPECT_EQ(ReadTemplateFile(input, visitor, reason, 8), TemplateReadResult::kReadFailed);
    }
    {
      testing_support::MemoryFile input(file);
      // The second argument of FailAfter is where the failure comes; the first picks which reading
      // fails.
      input.FailAfter(1, 40);  // on the layout's reading
      StoppingVisitor visitor(0);
      // The XML document is read in one pass, so a failure set on the second reading never comes
      // and it is read; for the layout document that second reading is the one that fails.
      EXPECT_EQ(ReadTemplateFile(input, visitor, reason, 8),
                file == xml ? TemplateReadResult::kRead : TemplateReadResult::kReadFailed);
    }
    StoppingVisitor counter(0);
    testing_support::MemoryFile counted(file);
    ASSERT_EQ(ReadTemplateFile(counted, counter, reason, 8), TemplateReadResult::kRead);
    // For every call the read makes, a visitor stopping there gives kStopped, and the visitor's
    // count shows the reader made no call after the false return.
    for (int stop_at = 1; stop_at <= counter.calls(); ++stop_at) {
      testing_support::MemoryFile input(file);
      StoppingVisitor visitor(stop_at);
      EXPECT_EQ(ReadTemplateFile(input, visitor, reason, 8), TemplateReadResult::kStopped)
          << stop_at;
      EXPECT_EQ(visitor.calls(), stop_at);
    }
    std::stop_source stop;
    std::atomic<uint64_t> bytes_read{0};
    testing_support::MemoryFile input(file);
    // The reader updates bytes_read through the hooks; once more than 30 bytes are counted, the
    // next read requests a stop, and the read must end kCancelled.
    input.OnRead([&] {
      if (bytes_read > 30) stop.request_stop();
    });
    StoppingVisitor visitor(0);
    EXPECT_EQ(ReadTemplateFile(input, visitor, reason, 8, {&bytes_read, stop.get_token()}),
              TemplateReadResult::kCancelled);
  }
}

// This layout document is read twice, first as XML and then after a restart, yet the count ends at
// the file's size.
TEST(TemplateReaderTest, CountsTheBytesReadUpToTheFilesSize) {
  const std::string file = EncodeBase64(EarlierDocument("t", {"<", "b"}));
  testing_support::MemoryFile input(file);
  std::atomic<uint64_t> bytes_read{0};
  StoppingVisitor visitor(0);
  std::string reason;
  EXPECT_EQ(ReadTemplateFile(input, visitor, reason, 16, {&bytes_read, {}}),
            TemplateReadResult::kRead);
  EXPECT_EQ(bytes_read, file.size());
}

}  // namespace
}  // namespace conversion
