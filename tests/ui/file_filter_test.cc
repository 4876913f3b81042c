/*
 * Checks NameFilters against a table: each pipe-separated pair of name and patterns becomes one
 * shown filter, so "Text|*.txt;*.md|All|*" gives "Text (*.txt *.md)" and "All (*)".
 */
#include "ui/file_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui {
namespace {

TEST(FileFilterTest, Table) {
  const struct {
    const char* filter;
    // The shown filters in order; rows that pair a name with no pattern expect none.
    std::vector<std::string> expected;
  } cases[] = {
      // The window definition's filter.
      {"Txt文件(*.txt)|*.txt", {"Txt文件(*.txt)"}},
      {"Text|*.txt", {"Text (*.txt)"}},
      {"Text|*.txt;*.md|All|*", {"Text (*.txt *.md)", "All (*)"}},
      {"|*.txt", {"(*.txt)"}},
      {"Text|", {}},
      {"Text", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // Streaming the input into the failure message names the failing row, since the loop sets no
    // trace of its own.
    EXPECT_EQ(NameFilters(c.filter), c.expected) << c.filter;
  }
}

}  // namespace
}  // namespace ui
