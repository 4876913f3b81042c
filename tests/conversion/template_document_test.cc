#include "conversion/template_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace conversion {
namespace {

TEST(TemplateDocumentTest, BuildsTheDocumentPieceByPiece) {
  std::string document;
  AppendTemplateHead(document, "abc");
  EXPECT_EQ(document, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"abc\">\r\n");
  AppendEntryHead(document, "abc");
  AppendContentLine(document, "one");
  AppendContentLine(document, "");
  // A line that comes in parts.
  bool in_line = false;
  AppendContentLines(document, "t", /*cr_lf=*/false, /*text_ends=*/false, in_line);
  AppendContentLines(document, "", /*cr_lf=*/false, /*text_ends=*/false, in_line);
  AppendContentLines(document, "wo\n", /*cr_lf=*/false, /*text_ends=*/false, in_line);
  EXPECT_FALSE(in_line);
  AppendEntryTail(document);
  AppendTemplateTail(document);
  // The worked example of the format, with an empty line between its two.
  EXPECT_EQ(document,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"abc\">\r\n"
            "<entry title=\"abc\">\r\n<content>one</content>\r\n<content></content>\r\n"
            "<content>two</content>\r\n</entry>\r\n</template>");
}

TEST(TemplateDocumentTest, EscapesMarkupAndReplacesCharactersXmlForbids) {
  struct Case {
    std::string_view line, element;
  };
  const Case cases[] = {
      {"</content>", "<content>&lt;/content&gt;</content>"},
      {"a & b", "<content>a &amp; b</content>"},
      {"\"quoted\" 'single'", "<content>\"quoted\" 'single'</content>"},
      // A parser would read a CR as LF.
      {"tab\there\rcr\nlf", "<content>tab\there&#13;cr\nlf</content>"},
      {"bell\a esc\x1B", "<content>bell\xEF\xBF\xBD esc\xEF\xBF\xBD</content>"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF", "<content>\xEF\xBF\xBD\xEF\xBF\xBD</content>"},
      // Other characters that start with EF stay: U+FFFD, U+FEFF, U+F8FF.
      {"\xEF\xBF\xBD\xEF\xBB\xBF\xEF\xA3\xBF",
       "<content>\xEF\xBF\xBD\xEF\xBB\xBF\xEF\xA3\xBF</content>"},
      {"\xEF", "<content>\xEF</content>"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "<content>\xE4\xB8\xAD\xE6\x96\x87</content>"},
  };
  // Each case also inside longer lines, where a text's bytes are looked at
  // 16 at a time; such a text breaks at CR LF here.
  for (const Case& c : cases) {
    const std::string_view inner = c.element.substr(9, c.element.size() - 19);
    for (size_t pad : {0, 7, 16, 31}) {
      const std::string before(pad, 'x'), after(pad % 5, 'y');
      const std::string line = before + std::string(c.line) + after;
      const std::string element =
          "<content>" + before + std::string(inner) + after + "</content>\r\n";
      std::string content;
      AppendContentLine(content, line);
      EXPECT_EQ(content, element) << c.line << " after " << pad;
      content.clear();
      bool in_line = false;
      AppendContentLines(content, line, /*cr_lf=*/true, /*text_ends=*/true, in_line);
      EXPECT_EQ(content, element) << c.line << " after " << pad;
    }
  }
}

TEST(TemplateDocumentTest, CopiesLinesOfEveryLengthWhole) {
  std::string line;
  for (size_t size = 0; size <= 300; ++size) {
    std::string content = "before";
    bool in_line = false;
    AppendContentLines(content, line + "\n", /*cr_lf=*/false, /*text_ends=*/false, in_line);
    EXPECT_EQ(content, "before<content>" + line + "</content>\r\n") << size;
    line.push_back(static_cast<char>('a' + size % 26));
  }
}

TEST(TemplateDocumentTest, EscapesQuotesInTitles) {
  const auto entry_head = [](std::string_view title) {
    std::string head;
    AppendEntryHead(head, title);
    return head;
  };
  EXPECT_EQ(entry_head("a\"<&>\x01"), "<entry title=\"a&quot;&lt;&amp;&gt;\xEF\xBF\xBD\">\r\n");
  std::string template_head;
  AppendTemplateHead(template_head, "\"");
  EXPECT_TRUE(template_head.ends_with("<template title=\"&quot;\">\r\n"));
  // A parser would read TAB, LF and CR in an attribute as spaces.
  EXPECT_EQ(entry_head("a\tb\nc\rd"), "<entry title=\"a&#9;b&#10;c&#13;d\">\r\n");
}

// The lines of a text are the content elements of each of them, whatever
// they hold, wherever the looks through the text at 16 bytes stop, and
// however the text is cut into pieces between its characters (but not
// between CR and LF).
TEST(TemplateDocumentTest, AppendsTheLinesOfATextInAnyPieces) {
  const std::string plain(40, 'p');
  struct Case {
    std::string text;
    bool cr_lf;
    std::vector<std::string> lines;  // without their breaks
  };
  const Case cases[] = {
      {"a\nb\n", false, {"a", "b"}},
      {"\n\n", false, {"", ""}},
      {"a\r\nb", true, {"a", "b"}},
      {"a\nb\r\nc\r\n", true, {"a\nb", "c"}},
      {"\r\n\n", true, {"", "\n"}},
      {"a\rb\n", false, {"a\rb"}},
      {"a\rb\r\n", true, {"a\rb"}},
      {"<&>\r\n", true, {"<&>"}},
      {"x\r", true, {"x\r"}},
      {"x\n" + plain + "&", false, {"x", plain + "&"}},
      {"\xEF\xBC\x8C\xEF\xBF\xBE\t\x01\n", false, {"\xEF\xBC\x8C\xEF\xBF\xBE\t\x01"}},
      {plain + "\n" + plain + "<" + plain + "\r\n" + plain + "\n",
       false,
       {plain, plain + "<" + plain + "\r", plain}},
      {plain + "\r\n" + plain + "\n" + plain + "\xEF\xBF\xBF\r\n" + plain,
       true,
       {plain, plain + "\n" + plain + "\xEF\xBF\xBF", plain}},
  };
  const auto between_characters = [](std::string_view text, size_t at) {
    return at == text.size() ||
           ((text[at] & 0xC0) != 0x80 && !text.substr(at - 1).starts_with("\r\n"));
  };
  for (const Case& c : cases) {
    std::string expected;
    for (const std::string& line : c.lines) AppendContentLine(expected, line);
    for (size_t cut = 1; cut <= c.text.size(); ++cut) {
      if (!between_characters(c.text, cut)) continue;
      std::string out = "before";
      bool in_line = false;
      const std::string_view text = c.text;
      EXPECT_EQ(AppendContentLines(out, text.substr(0, cut), c.cr_lf, false, in_line), cut);
      AppendContentLines(out, text.substr(cut), c.cr_lf, true, in_line);
      EXPECT_EQ(out, "before" + expected) << c.text << " cut at " << cut;
      EXPECT_FALSE(in_line);
    }
  }
}

// A zero byte ends a text.
TEST(TemplateDocumentTest, TheLinesOfATextEndAtAZeroByte) {
  using namespace std::string_literals;
  std::string out;
  bool in_line = false;
  EXPECT_EQ(AppendContentLines(out, "a\nb\0c\n"s, false, false, in_line), 3u);
  EXPECT_EQ(out, "<content>a</content>\r\n<content>b</content>\r\n");
  EXPECT_FALSE(in_line);
  out.clear();
  in_line = true;
  EXPECT_EQ(AppendContentLines(out, "\0"s, false, false, in_line), 0u);
  EXPECT_EQ(out, "</content>\r\n");
}

// A text in the program's code page gives the elements its UTF-8 would give,
// decoded, split and escaped in one go.
TEST(TemplateDocumentTest, AppendsTheLinesOfAGb18030TextAsItDecodesThem) {
  using namespace std::string_literals;
  const auto element = [](std::string_view line) {
    return "<content>"s + std::string(line) + "</content>\r\n";
  };
  const std::string zhong = "\xD6\xD0", zhong_utf8 = "\xE4\xB8\xAD";  // 中
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string plain(40, 'p');
  std::string many_zhong, many_zhong_utf8;
  for (int i = 0; i < 70; ++i) many_zhong += zhong, many_zhong_utf8 += zhong_utf8;
  std::string empty_lines;  // take many times the room of their breaks
  for (int i = 0; i < 100; ++i) empty_lines += element("");
  constexpr size_t kAll = std::string::npos;
  struct Case {
    std::string text;
    bool cr_lf, line_open, text_ends;
    std::string xml;
    size_t used;  // the bytes before a zero byte, or kAll
    bool line_open_after;
  };
  const Case cases[] = {
      {"a"s + zhong + "\n\xCE\xC4\n", false, false, false,
       element("a"s + zhong_utf8) + element("\xE6\x96\x87"), kAll, false},
      {"\n\n", false, false, false, element("") + element(""), kAll, false},
      {std::string(100, '\n'), false, false, false, empty_lines, kAll, false},
      {"b\r\n", true, true, false, "b</content>\r\n", kAll, false},
      {"", false, true, true, "</content>\r\n", kAll, false},
      {"x\ny", false, false, true, element("x") + element("y"), kAll, false},
      // In a text that breaks at CR LF, a LF alone is a character of its line.
      {"a\nb\r\n", true, false, false, element("a\nb"), kAll, false},
      {"a\n", true, false, false, "<content>a\n", kAll, true},
      {"<&>\t\x01\r", false, false, true, element("&lt;&amp;&gt;\t"s + replacement + "&#13;"), kAll,
       false},
      // A zero byte ends the text.
      {"a\nb\0c\n"s, false, false, false, element("a") + element("b"), 3, false},
      {"a\n\0"s, false, false, false, element("a"), 2, false},
      {"\0a\n"s, false, true, false, "</content>\r\n", 0, false},
      // The euro sign of code page 936, a four-byte form, U+FFFE, an
      // invalid byte and a two-byte form of a character below U+0800.
      {"\x80\x81\x30\x81\x30\x84\x31\xA4\x38\xFF\xA1\xA4\n", false, false, false,
       element("\xE2\x82\xAC\xC2\x80"s + replacement + replacement + "\xC2\xB7"), kAll, false},
      // A four-byte form cut short by the break that ends the text is one
      // invalid byte; where the text ends, all of it is one character.
      {"\x81\x30\n", false, false, false, element(replacement + "0"), kAll, false},
      {"\x81\x30\n", false, false, true, element(replacement), kAll, false},
      {"\x81\x30\0\n"s, false, false, false, element(replacement), 2, false},
      {"z"s + zhong.substr(0, 1), false, false, true, element("z"s + replacement), kAll, false},
      // Runs longer than a look at 16 bytes and than a step through the
      // table.
      {plain + many_zhong + "&"s + plain + "\r\n"s + many_zhong, true, false, true,
       element(plain + many_zhong_utf8 + "&amp;"s + plain) + element(many_zhong_utf8), kAll, false},
  };
  for (const Case& c : cases) {
    std::string out = "before";
    bool in_line = c.line_open;
    const size_t used = AppendGb18030ContentLines(out, c.text, c.cr_lf, c.text_ends, in_line);
    EXPECT_EQ(out, "before"s + c.xml) << c.text;
    EXPECT_EQ(used, c.used == kAll ? c.text.size() : c.used) << c.text;
    EXPECT_EQ(in_line, c.line_open_after) << c.text;
  }
}

}  // namespace
}  // namespace conversion
