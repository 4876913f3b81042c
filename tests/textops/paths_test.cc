#include "textops/paths.h"

#include <gtest/gtest.h>

namespace textops {
namespace {

TEST(PathsTest, ExtensionAndNameWithoutExtension) {
  struct Case {
    std::string_view path, extension, name;
  };
  const Case cases[] = {
      {"/a/notes.txt", ".txt", "notes"},
      {"/a/NOTES.TXT", ".TXT", "NOTES"},
      {"/a/x.tar.txt", ".txt", "x.tar"},
      {"/a.b/notes", "", "notes"},
      {"/a/readme", "", "readme"},
      {"/a/.txt", ".txt", ""},
      {"/a/notes.", ".", "notes"},
      {"/a/b/", "", ""},
      {"/a/notes.txt.bak", ".bak", "notes.txt"},
      {"notes.txt", ".txt", "notes"},
      {"/a/my notes.txt", ".txt", "my notes"},
      // A backslash is an ordinary character of a file name.
      {"/a/b\\c.txt", ".txt", "b\\c"},
      // 笔记.txt in code page 936.
      {"/a/\xB1\xCA\xBC\xC7.txt", ".txt", "\xB1\xCA\xBC\xC7"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(FileNameWithoutExtension(c.path), c.name) << c.path;
  }
}

}  // namespace
}  // namespace textops
