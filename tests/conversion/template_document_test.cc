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
  AppendContentStart(document);
  AppendContentText(document, "t");
  AppendContentText(document, "");
  AppendContentText(document, "wo");
  AppendContentEnd(document);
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
  // Each case also inside longer lines, where the bytes are looked at 16 at
  // a time.
  for (const Case& c : cases) {
    const std::string_view inner = c.element.substr(9, c.element.size() - 19);
    for (size_t pad : {0, 7, 16, 31}) {
      const std::string before(pad, 'x'), after(pad % 5, 'y');
      std::string content;
      AppendContentLine(content, before + std::string(c.line) + after);
      EXPECT_EQ(content, "<content>" + before + std::string(inner) + after + "</content>\r\n")
          << c.line << " after " << pad;
    }
  }
}

TEST(TemplateDocumentTest, CopiesLinesOfEveryLengthWhole) {
  std::string line;
  for (size_t size = 0; size <= 300; ++size) {
    std::string content = "before";
    AppendContentLine(content, line);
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

// The lines that a text holds whole, appended at once, are the content
// elements of each of them, whatever they hold and wherever the 16-byte
// looks through the text stop.
TEST(TemplateDocumentTest, AppendsTheWholeLinesOfATextAtOnce) {
  const std::string plain(40, 'p');
  struct Case {
    std::string text;
    bool cr_lf;
    std::vector<std::string> lines;  // whole, without their breaks
    size_t taken;
  };
  const Case cases[] = {
      {"a\nb\n", false, {"a", "b"}, 4},
      {"\n\n", false, {"", ""}, 2},
      {"a\r\nb", true, {"a"}, 3},
      {"a\nb\r\nc\r\n", true, {"a\nb", "c"}, 8},
      {"\r\n\n", true, {""}, 2},
      {"a\rb\n", false, {"a\rb"}, 4},
      {"a\rb\r\n", true, {"a\rb"}, 5},
      {"<&>\r\n", true, {"<&>"}, 5},
      {"x\r", true, {}, 0},
      {"x\n" + plain + "&", false, {"x"}, 2},
      {"\xEF\xBC\x8C\xEF\xBF\xBE\t\x01\n", false, {"\xEF\xBC\x8C\xEF\xBF\xBE\t\x01"}, 9},
      {plain + "\n" + plain + "<" + plain + "\r\n" + plain + "\n",
       false,
       {plain, plain + "<" + plain + "\r", plain},
       165},
      {plain + "\r\n" + plain + "\n" + plain + "\xEF\xBF\xBF\r\n" + plain,
       true,
       {plain, plain + "\n" + plain + "\xEF\xBF\xBF"},
       128},
  };
  for (const Case& c : cases) {
    std::string expected;
    for (const std::string& line : c.lines) AppendContentLine(expected, line);
    std::string out = "before";
    EXPECT_EQ(AppendContentLines(out, c.text, c.cr_lf), c.taken) << c.text;
    EXPECT_EQ(out, "before" + expected) << c.text;
  }
}

}  // namespace
}  // namespace conversion
