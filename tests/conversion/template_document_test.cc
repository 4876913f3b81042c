#include "conversion/template_document.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace conversion
