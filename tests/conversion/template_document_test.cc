#include "conversion/template_document.h"

#include <gtest/gtest.h>

namespace conversion {
namespace {

TEST(TemplateDocumentTest, BuildsTheDocumentPieceByPiece) {
  std::string content;
  AppendContentLine(content, "one");
  AppendContentLine(content, "");
  AppendContentLine(content, "two");
  EXPECT_EQ(content, "<content>one</content>\r\n<content></content>\r\n<content>two</content>\r\n");

  const std::string entry = BuildEntry("abc", content);
  EXPECT_EQ(entry, "<entry title=\"abc\">\r\n" + content + "</entry>\r\n");
  EXPECT_EQ(BuildTemplateDocument(entry, "abc"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"abc\">\r\n" + entry +
                "</template>");
  EXPECT_EQ(BuildTemplateDocument(BuildEntry("", ""), ""),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"\">\r\n"
            "<entry title=\"\">\r\n</entry>\r\n</template>");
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
  for (const Case& c : cases) {
    std::string content;
    AppendContentLine(content, c.line);
    EXPECT_EQ(content, std::string(c.element) + "\r\n") << c.line;
  }
}

TEST(TemplateDocumentTest, EscapesQuotesInTitles) {
  EXPECT_EQ(BuildEntry("a\"<&>\x01", ""),
            "<entry title=\"a&quot;&lt;&amp;&gt;\xEF\xBF\xBD\">\r\n</entry>\r\n");
  EXPECT_NE(BuildTemplateDocument("", "\"").find("<template title=\"&quot;\">"), std::string::npos);
  // A parser would read TAB, LF and CR in an attribute as spaces.
  EXPECT_EQ(BuildEntry("a\tb\nc\rd", ""), "<entry title=\"a&#9;b&#10;c&#13;d\">\r\n</entry>\r\n");
}

}  // namespace
}  // namespace conversion
