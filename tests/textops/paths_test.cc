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

TEST(PathsTest, LastPathPartAndTextFileExtension) {
  struct Case {
    std::string_view path, last_part;
    bool text_file;
  };
  const Case cases[] = {
      {.path = "/a/notes.txt", .last_part = "notes.txt", .text_file = true},
      {.path = "/a/notes/", .last_part = "notes", .text_file = false},
      {.path = "/a/x.tar//", .last_part = "x.tar", .text_file = false},
      {.path = "/a/x.tar.txt", .last_part = "x.tar.txt", .text_file = true},
      {.path = "/a/.txt", .last_part = ".txt", .text_file = true},
      {.path = "/a/notes.TXT", .last_part = "notes.TXT", .text_file = false},
      {.path = "/a/notes.Txt", .last_part = "notes.Txt", .text_file = false},
      {.path = "/a/notes.txt.bak", .last_part = "notes.txt.bak", .text_file = false},
      {.path = "/a/notes", .last_part = "notes", .text_file = false},
      {.path = "notes", .last_part = "notes", .text_file = false},
      {.path = "/", .last_part = "", .text_file = false},
      {.path = "", .last_part = "", .text_file = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastPathPart(c.path), c.last_part) << c.path;
    EXPECT_EQ(HasTextFileExtension(c.path), c.text_file) << c.path;
  }
}

}  // namespace
}  // namespace textops
