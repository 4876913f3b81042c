/*
 * Tests LoadHelpPages and TurnHelpPage: the four help pages are code page 936 texts that share a
 * header line, loading appends to the caller's vector, and turning with a 1-based index walks the
 * pages in order and wraps.
 */
#include "ui/help_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
namespace {

// "使用说明（点击换页）：" followed by CR LF, in code page 936 (from iconv -t GBK).
const std::string kFirstLine =
    "\xca\xb9\xd3\xc3\xcb\xb5\xc3\xf7\xa3\xa8\xb5\xe3\xbb\xf7\xbb\xbb\xd2\xb3\xa3\xa9\xa3\xba"
    "\r\n";

// Each search resumes one byte past the last hit, so overlapping matches are counted; no match
// gives 0.
int CountOf(const std::string& text, std::string_view part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(HelpPagesTest, PagesHoldTheirTextsInTheCodePage) {
  struct Expected {
    size_t length;
    int line_breaks;
    int quotes;
  };
  // Per page, in load order: byte length, CR LF count and double-quote count.
  const Expected expected[] = {{397, 2, 6}, {322, 3, 4}, {84, 1, 0}, {396, 2, 6}};

  std::vector<std::string> pages;
  LoadHelpPages(pages);
  ASSERT_EQ(pages.size(), std::size(expected));
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const std::string& page = pages[i];
    EXPECT_EQ(page.size(), expected[i].length);
    EXPECT_TRUE(page.starts_with(kFirstLine));
    EXPECT_FALSE(page.ends_with("\r\n"));
    EXPECT_EQ(CountOf(page, "\r\n"), expected[i].line_breaks);
    // Matching the CR LF count here shows there is no bare LF in the page.
    EXPECT_EQ(CountOf(page, "\n"), expected[i].line_breaks);
    EXPECT_EQ(std::count(page.begin(), page.end(), '"'), expected[i].quotes);
  }
  EXPECT_NE(pages[0].find(".rux"), std::string::npos);
  EXPECT_NE(pages[3].find("rux"), std::string::npos);
}

// Existing entries stay in front, so the first help page lands at index 1.
TEST(HelpPagesTest, LoadingAppendsToWhatIsThere) {
  std::vector<std::string> pages = {"x"};
  LoadHelpPages(pages);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages[0], "x");
  EXPECT_TRUE(pages[1].starts_with(kFirstLine));
}

TEST(HelpPagesTest, ClicksTurnThePagesAndWrapAfterTheLast) {
  struct Click {
    int page_shown;
    int index_after;
  };
  // Click k shows page ((k - 1) mod 4) + 1; the index runs up to 5 before it wraps.
  const Click clicks[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {1, 2}};

  std::vector<std::string> pages;
  LoadHelpPages(pages);
  int index = 1;
  for (size_t k = 0; k < std::size(clicks); ++k) {
    SCOPED_TRACE("click " + std::to_string(k + 1));
    // Comparing addresses proves a reference into pages is returned. After index 5, the next click
    // shows page 1 again and sets index to 2.
    const std::string& shown = TurnHelpPage(pages, index);
    EXPECT_EQ(&shown, &pages[clicks[k].page_shown - 1]);
    EXPECT_EQ(index, clicks[k].index_after);
  }
}

}  // namespace
}  // namespace ui
