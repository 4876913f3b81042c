/*
 * Checks the path helpers against tables of inputs and expected results: splitting off the
 * extension, the last path part, the text and template extension tests, repairing file names for
 * the running platform and for every platform, and joining. Rows under _WIN32 take both backslash
 * and slash as separators. They include two-byte characters whose second byte equals a backslash
 * or a vertical bar, which must be neither split at nor replaced. Elsewhere a backslash is an
 * ordinary character. Each loop streams the row's input into the failure message, so a failing row
 * can be told apart.
 */
#include "textops/paths.h"

#include <gtest/gtest.h>

namespace textops {
namespace {

// The extension starts at the last dot of the last path part only, so a dot in a folder name
// ("/a.b/notes") gives none. A name that is all extension (".txt") leaves an empty name, a lone
// trailing dot is itself the extension, and a path ending in a separator leaves both empty.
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

// Trailing separators, even doubled ones ("/a/x.tar//"), are dropped before the last part is
// taken, and "/" alone gives an empty part. Both extension tests compare with case and look only
// at the final extension, so "x.txt.rux" is a template file but not a text file.
TEST(PathsTest, LastPathPartAndTextOrTemplateFileExtension) {
  struct Case {
    std::string_view path, last_part;
    bool text_file;
    // Defaults to false, so only the template rows need to set it.
    bool template_file = false;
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
      {.path = "/a/notes.rux", .last_part = "notes.rux", .text_file = false, .template_file = true},
      {.path = "/a/.rux", .last_part = ".rux", .text_file = false, .template_file = true},
      {.path = "/a/x.txt.rux", .last_part = "x.txt.rux", .text_file = false, .template_file = true},
      {.path = "/a/x.rux.txt", .last_part = "x.rux.txt", .text_file = true},
      {.path = "/a/notes.RUX", .last_part = "notes.RUX", .text_file = false},
      {.path = "/a/notes.rux.bak", .last_part = "notes.rux.bak", .text_file = false},
      {.path = "notes", .last_part = "notes", .text_file = false},
      {.path = "/", .last_part = "", .text_file = false},
      {.path = "", .last_part = "", .text_file = false},
#ifdef _WIN32
      {.path = "C:\\a\\notes\\", .last_part = "notes", .text_file = false},
      {.path = "C:\\a/x.tar.txt", .last_part = "x.tar.txt", .text_file = true},
      {.path = "C:\\a\\\x81\x5C\\", .last_part = "\x81\x5C", .text_file = false},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastPathPart(c.path), c.last_part) << c.path;
    EXPECT_EQ(HasTextFileExtension(c.path), c.text_file) << c.path;
    EXPECT_EQ(HasTemplateFileExtension(c.path), c.template_file) << c.path;
  }
}

// Among all-dot names only "." and ".." are repaired, one underscore per dot, while "..." passes.
// On Windows a reserved device name, even with spaces after it ("aux  .x"), gets "_" after its
// base and before any extension ("Nul.tar" gives "Nul_.tar"). "com0", "console" and "a.con" are
// not reserved.
TEST(PathsTest, ValidFileNameReplacesWhatTheSystemRefuses) {
  struct Case {
    std::string_view name, valid;
  };
  const Case cases[] = {
      {"notes", "notes"},
      {"笔记 一", "笔记 一"},
      {"", ""},
      {".", "_"},
      {"..", "__"},
      {"...", "..."},
#ifdef _WIN32
      {"a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\x01", "tab_here_"},
      {"\x81\x5C\x81\x7C", "\x81\x5C\x81\x7C"},  // 乗 and a character ending in "|"
      {"E:", "E_"},
      {"con", "con_"},
      {"CON", "CON_"},
      {"Nul.tar", "Nul_.tar"},
      {"aux  .x", "aux  _.x"},
      {"com1", "com1_"},
      {"LPT9", "LPT9_"},
      {"com0", "com0"},
      {"console", "console"},
      {"a.con", "a.con"},
#else
      {"a/b", "a_b"},     {"a<b>c:d\"e\\g|h?i*j\t", "a<b>c:d\"e\\g|h?i*j\t"},
      {"con", "con"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ValidFileName(c.name), c.valid) << testing::PrintToString(c.name);
  }
}

// The same on every platform: what Windows refuses, also where the platform
// takes it.
TEST(PathsTest, PortableFileNameIsAnEntryNameOnEveryPlatform) {
  // Unlike ValidFileName, "..." also becomes underscores, and trailing dots and spaces are
  // replaced ("x. ." gives "x___"). Separators and reserved names are repaired the same way
  // whatever the platform.
  const struct {
    std::string_view name, portable;
  } kCases[] = {
      {"notes", "notes"},
      {"", ""},
      {".", "_"},
      {"..", "__"},
      {"...", "___"},
      {"../../x", ".._.._x"},
      {"/etc/x", "_etc_x"},
      {"C:\\x", "C__x"},
      {"a/b", "a_b"},
      {"a<b>c:d\"e|h?i*j\t\x01", "a_b_c_d_e_h_i_j__"},
      {"\x81\x5C\x81\x7C", "\x81\x5C\x81\x7C"},  // 乗 and a character ending in "|"
      {"CON", "CON_"},
      {"nul.txt", "nul_.txt"},
      {"Com7 .x", "Com7 _.x"},
      {"LPT1", "LPT1_"},
      {"console", "console"},
      {"x. .", "x___"},
      {"笔记 ", "笔记_"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(PortableFileName(c.name), c.portable) << testing::PrintToString(c.name);
  }
}

// A folder that already ends in the separator gets none added, so "C:\\" and "/" are not doubled.
TEST(PathsTest, JoinPathPutsThePlatformsSeparatorBetween) {
#ifdef _WIN32
  EXPECT_EQ(JoinPath("C:\\a", "notes.rux"), "C:\\a\\notes.rux");
  EXPECT_EQ(JoinPath("C:\\", "notes.rux"), "C:\\notes.rux");
#else
  EXPECT_EQ(JoinPath("/a", "notes.rux"), "/a/notes.rux");
  EXPECT_EQ(JoinPath("/", "notes.rux"), "/notes.rux");
#endif
}

}  // namespace
}  // namespace textops
