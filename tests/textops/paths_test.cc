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
#ifdef _WIN32
      // Both "\\" and "/" separate; a backslash that is the second byte of
      // 乗 (81 5C) does not.
      {"C:\\a\\notes.txt", ".txt", "notes"},
      {"C:\\a.b\\notes", "", "notes"},
      {"C:\\a\\b\\", "", ""},
      {"C:\\a/b\\c.txt", ".txt", "c"},
      {"C:\\a\\b/c.txt", ".txt", "c"},
      {"C:\\a\\\x81\x5C.txt", ".txt", "\x81\x5C"},
      {"C:\\a\\\x81\x5C", "", "\x81\x5C"},
#else
      // A backslash is an ordinary character of a file name.
      {"/a/b\\c.txt", ".txt", "b\\c"},
#endif
      // 笔记.txt in code page 936.
      {"/a/\xB1\xCA\xBC\xC7.txt", ".txt", "\xB1\xCA\xBC\xC7"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(FileNameWithoutExtension(c.path), c.name) << c.path;
  }
}

TEST(PathsTest, JoinPathPutsThePlatformsSeparatorBetween) {
#ifdef _WIN32
  EXPECT_EQ(JoinPath("C:\\a", "notes.rux"), "C:\\a\\notes.rux");
#else
  EXPECT_EQ(JoinPath("/a", "notes.rux"), "/a/notes.rux");
#endif
}

}  // namespace
}  // namespace textops
