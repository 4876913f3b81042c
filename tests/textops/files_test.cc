/*
 * Exercises the Linux files layer against a real temporary folder: existence checks that take
 * wildcard characters literally, name comparison that follows the file system's byte equality,
 * listing, folder naming, sequential reads, replacement of whole files and the run-directory
 * helpers. Each test writes its fixtures through the support helpers, calls the layer, and then
 * checks both the result and what the folder holds, so a replacement that leaves a temporary file
 * behind fails too. Paths with non-ASCII names go through Utf8ToText before reaching the layer.
 */
#include "textops/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/temp_dir.h"
#include "textops/codepage.h"

namespace textops {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Google Test builds a new fixture for each test, so each test gets its own TempDir object.
class FilesTest : public ::testing::Test {
 protected:
  // Names in the folder, to show that no temporary file stays behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no set order, so the names are sorted before being compared with
    // literal vectors.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
};

TEST_F(FilesTest, FileExists) {
  WriteFile(dir_.File("notes.txt"), "x");
  WriteFile(dir_.File("笔记.txt"), "x");
  WriteFile(dir_.File("[a].md"), "x");
  WriteFile(dir_.File("ab*.txt"), "x");
  // If "*" were a wildcard, "cu*" below would match this name, so the case holds even for a name
  // that is not UTF-8.
  WriteFile(dir_.File("cut\xE4"), "x");  // a name that is not valid UTF-8
  fs::create_directory(dir_.File("sub"));
  struct Case {
    std::string path;
    bool exists;
  };
  // With glob matching, "*.txt" would find notes.txt and ab*.txt, and "note?.txt" would find
  // notes.txt; every such pattern must report false, while "[a].md" exists and "a.md" does not, so
  // brackets are not character classes.
  const Case cases[] = {
      {dir_.File("notes.txt"), true},
      {Utf8ToText(dir_.File("笔记.txt")), true},
      {dir_.File("sub"), true},
      {dir_.path().string(), true},
      {dir_.File("missing.txt"), false},
      {dir_.File("missing/notes.txt"), false},
      {"", false},
      // A path names exactly the file that it spells: "*" and "?" are
      // ordinary characters of a name, as "[" is.
      {dir_.File("ab*.txt"), true},
      {dir_.File("*.txt"), false},
      {dir_.File("note?.txt"), false},
      {Utf8ToText(dir_.File("笔*")), false},
      {dir_.File("s*b"), false},
      {dir_.File("cu*"), false},
      {dir_.File("[a].md"), true},
      {dir_.File("a.md"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
  }
}

// Two names are one when the file system takes one for the other: on Linux
// only when their bytes are equal.
TEST_F(FilesTest, CompareFileNamesTellsNamesApartAsTheFileSystemDoes) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // Each pair is checked twice: FileExists asks the file system, then CompareFileNames must agree;
  // on Linux, writing notes.txt and probing Notes.txt finds nothing, so the comparison must be
  // nonzero.
  const Case cases[] = {
      {.a = "notes.txt", .b = "notes.txt", .same = true},
      {.a = "笔记", .b = "笔记", .same = true},
      {.a = "notes.txt", .b = "Notes.txt", .same = false},
      {.a = "Über", .b = "über", .same = false},
      {.a = "notes", .b = "notes.txt", .same = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    WriteFile(dir_.File(c.a), "x");
    EXPECT_EQ(FileExists(Utf8ToText(dir_.File(c.b))), c.same);  // the file system's answer
    EXPECT_EQ(CompareFileNames(Utf8ToText(c.a), Utf8ToText(c.b)) == 0, c.same);
    // Removing the file after each case keeps an earlier case's file from answering a later probe.
    fs::remove(dir_.File(c.a));
  }
  // Besides equality, the sign orders names: "a" before "b".
  EXPECT_LT(CompareFileNames("a", "b"), 0);
  EXPECT_GT(CompareFileNames("b", "a"), 0);
}

TEST_F(FilesTest, ListFilesGivesEverythingButFolders) {
  WriteFile(dir_.File("notes.txt"), "x");
  WriteFile(dir_.File("笔记.md"), "x");
  WriteFile(dir_.File(".hidden"), "x");
  // create_directories makes "deeper.txt" a folder, so the listing must skip it by its kind and
  // not by its name.
  fs::create_directories(dir_.File("sub/deeper.txt"));
  WriteFile(dir_.File("sub/inner.txt"), "x");
  fs::create_symlink(dir_.File("notes.txt"), dir_.File("link"));
  fs::create_symlink(dir_.File("gone"), dir_.File("dangling"));
  fs::create_directory_symlink(dir_.File("sub"), dir_.File("sub link"));
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  std::vector<std::string> names = ListFiles(Utf8ToText(dir_.path().string())).value();
  std::sort(names.begin(), names.end());
  // Kept: the dot file, the fifo, the link to a file and the dangling link; left out: sub, the
  // link to a folder, and anything inside sub, since the listing does not descend.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "dangling", "fifo", "link", "notes.txt",
                                             Utf8ToText("笔记.md")}));
  // A trailing slash on the folder is accepted.
  EXPECT_EQ(ListFiles(dir_.File("sub") + "/"), std::vector<std::string>{"inner.txt"});
  // nullopt marks a path that cannot be listed, apart from an empty folder, which would give an
  // empty vector.
  EXPECT_EQ(ListFiles(dir_.File("missing")), std::nullopt);
  EXPECT_EQ(ListFiles(dir_.File("notes.txt")), std::nullopt);
  EXPECT_EQ(ListFiles(""), std::nullopt);
}

TEST_F(FilesTest, FolderNameResolvesDotAndDotDot) {
  fs::create_directories(dir_.File("笔记/sub"));
  const std::string folder = Utf8ToText(dir_.File("笔记"));
  EXPECT_EQ(FolderName(folder + "/."), Utf8ToText("笔记"));
  EXPECT_EQ(FolderName(folder + "/sub/.."), Utf8ToText("笔记"));
  EXPECT_EQ(FolderName(folder + "/sub/../"), Utf8ToText("笔记"));
  // ".." above the root stays at the root.
  EXPECT_EQ(FolderName("/."), Utf8ToText("根目录"));
  EXPECT_EQ(FolderName("/.."), Utf8ToText("根目录"));
  // A missing part leaves nothing to resolve, and the expected result is the fixed string written
  // here.
  EXPECT_EQ(FolderName(folder + "/missing/.."), "__");  // nothing to resolve
}

TEST(FolderNameTest, RootIsTheRootFolderAndOtherFoldersTheirLastPart) {
  struct Case {
    std::string_view folder, name;
  };
  const Case cases[] = {
      {"/", "根目录"},
      {"//", "根目录"},
      {"/home/笔记", "笔记"},
      {"/home/笔记/", "笔记"},
      {"/mnt/E:", "E:"},  // a colon, like a backslash, is an ordinary
                          // character here
      {"/mnt/a\\b", "a\\b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderName(Utf8ToText(c.folder)), Utf8ToText(c.name)) << c.folder;
  }
}

// Reads the whole of `file` in pieces of `piece` bytes.
std::string ReadInPieces(SequentialFile& file, size_t piece) {
  // With the six test bytes and a piece of 4, the reads give 4, then 2, then 0, which ends the
  // loop; nullopt from a failing read also ends it.
  std::string bytes, buffer(piece, '\0');
  while (const std::optional<size_t> got = file.Read(buffer.data(), buffer.size())) {
    if (*got == 0) break;
    bytes.append(buffer, 0, *got);
  }
  return bytes;
}

TEST_F(FilesTest, SequentialFileReadsRegularFilesOnly) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL byte in the string, and "\r\n" must come back unchanged.
  WriteFile(dir_.File("bytes"), "a\0b\xFF\r\n"s);
  WriteFile(dir_.File("empty"), "");
  fs::create_symlink(dir_.File("bytes"), dir_.File("link"));
  ASSERT_EQ(mkfifo(dir_.File("fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir_.File("bytes"), dir_.File("link")}) {
    const std::unique_ptr<SequentialFile> file = OpenSequentialFile(path);
    ASSERT_TRUE(file) << path;
    // The same file object is read three times, so without Rewind the second and third reads would
    // give nothing.
    for (size_t piece : {1, 4, 100}) {
      EXPECT_EQ(ReadInPieces(*file, piece), "a\0b\xFF\r\n"s) << piece;
      EXPECT_TRUE(file->Rewind());
    }
  }
  const std::unique_ptr<SequentialFile> empty = OpenSequentialFile(dir_.File("empty"));
  ASSERT_TRUE(empty);
  char byte;
  // An empty regular file reads as 0 bytes, not as a failure.
  EXPECT_EQ(empty->Read(&byte, 1), 0u);
  // Refused: a missing path, a folder, a fifo, the character device /dev/null and an empty path,
  // while the link above to a regular file was accepted.
  for (const std::string& path : {dir_.File("missing"), dir_.path().string(), dir_.File("fifo"),
                                  std::string("/dev/null"), std::string()}) {
    EXPECT_FALSE(OpenSequentialFile(path)) << path;
  }
}

// Replaces the file at `path` by `pieces`; returns whether it was committed.
bool Replace(const std::string& path, std::initializer_list<std::string_view> pieces) {
  const std::unique_ptr<FileReplacement> file = CreateFileReplacement(path);
  if (!file) return false;
  for (std::string_view piece : pieces) {
    // Returning early drops the replacement without Commit, which the abandoned-replacement test
    // shows keeps the earlier file.
    if (!file->Append(piece)) return false;
  }
  return file->Commit();
}

TEST_F(FilesTest, FileReplacementReplacesWholeContent) {
  const std::string path = dir_.File("out.rux");
  WriteFile(path, "an earlier and longer content");
  // The new content is shorter than the earlier one, so a leftover tail would show; an empty piece
  // adds nothing.
  EXPECT_TRUE(Replace(path, {"ab", "", "cd"}));
  EXPECT_EQ(ReadFile(path), "abcd");
  EXPECT_TRUE(Replace(path, {}));
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.rux"});
}

TEST_F(FilesTest, FileReplacementGivesNewFilesTheUsualModeAndKeepsTheModeOfReplacedOnes) {
  const auto mode_of = [](const std::string& path) {
    struct stat status;
    // Masking with 0777 drops the file-type bits; a failed stat gives 0, which matches neither
    // expectation.
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0u;
  };
  const std::string kept = dir_.File("kept.rux");
  WriteFile(kept, "earlier");
  ASSERT_EQ(chmod(kept.c_str(), 0600), 0);
  // With umask 022, a new file is expected to get 0666 & ~022 = 0644, while the replaced file must
  // keep its 0600 even though the mask would allow 0644.
  const mode_t old_mask = umask(022);
  EXPECT_TRUE(Replace(dir_.File("new"), {"x"}));
  EXPECT_TRUE(Replace(kept, {"x"}));
  umask(old_mask);
  EXPECT_EQ(mode_of(dir_.File("new")), 0644u);
  EXPECT_EQ(mode_of(kept), 0600u);
}

TEST_F(FilesTest, FileReplacementRefusesAndKeepsEverything) {
  // The read-only file stays also for root, for whom access(W_OK) succeeds.
  const std::string read_only = dir_.File("read-only.rux");
  WriteFile(read_only, "earlier");
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir_.File("folder.rux"));

  // All four fail at creation, before any temporary file exists: empty path, missing parent
  // folder, read-only file, folder.
  EXPECT_FALSE(CreateFileReplacement(""));
  EXPECT_FALSE(CreateFileReplacement(dir_.File("missing/out.rux")));
  EXPECT_FALSE(CreateFileReplacement(read_only));
  EXPECT_FALSE(CreateFileReplacement(dir_.File("folder.rux")));

  EXPECT_EQ(ReadFile(read_only), "earlier");
  EXPECT_TRUE(fs::is_directory(dir_.File("folder.rux")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder.rux", "read-only.rux"}));
}

TEST_F(FilesTest, AbandonedReplacementLeavesTheEarlierFileAndNoTemporaryFile) {
  const std::string path = dir_.File("out.rux");
  WriteFile(path, "earlier");
  {
    const std::unique_ptr<FileReplacement> file = CreateFileReplacement(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Append("new"));
    // While the replacement is open, its temporary file sits in the same folder as out.rux.
    EXPECT_EQ(Entries().size(), 2u);  // the temporary file
  }
  // Leaving the scope destroyed the replacement without Commit.
  EXPECT_EQ(ReadFile(path), "earlier");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.rux"});
}

TEST_F(FilesTest, WriteThatFailsPartWayKeepsTheEarlierFile) {
  const std::string path = dir_.File("out.rux");
  WriteFile(path, "earlier");
  // Under a 1000-byte limit, the first 600 bytes fit and the second piece would reach 1200, so the
  // write fails part way, at Append or at Commit.
  EXPECT_FALSE(testing_support::WithFileSizeLimit(1000, [&path] {
    return Replace(path, {std::string(600, 'a'), std::string(600, 'b')});
  }));
  EXPECT_EQ(ReadFile(path), "earlier");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.rux"});
}

TEST(RunDirectoryTest, IsTheProgramsFolderUntilSet) {
  // /proc/self/exe links to the test binary, whose folder is everything before the last slash.
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(RunDirectory(), program.substr(0, program.rfind('/')));
  EXPECT_NE(RunDirectory().back(), '/');
  SetRunDirectory("/tmp/elsewhere");
  EXPECT_EQ(RunDirectory(), "/tmp/elsewhere");
}

TEST_F(FilesTest, FoldersForTheRunDirectory) {
  const std::string top = Utf8ToText(dir_.path().string());
  EXPECT_TRUE(FolderIsWritable(top));
  EXPECT_FALSE(FolderIsWritable(top + "/missing"));
  WriteFile(dir_.File("file"), "x");
  EXPECT_FALSE(FolderIsWritable(top + "/file"));
  // Root writes into a folder without write permission bits, so it counts
  // as writable for root.
  fs::create_directory(dir_.File("locked"));
  fs::permissions(dir_.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
  // Writable exactly when the effective user is root.
  EXPECT_EQ(FolderIsWritable(top + "/locked"), geteuid() == 0);

  const std::string nested = top + Utf8ToText("/文档/Tabulon Forge");
  EXPECT_TRUE(CreateFolders(nested));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "文档" / "Tabulon Forge"));
  // Creating folders that already exist still succeeds, while a file in the path makes it fail.
  EXPECT_TRUE(CreateFolders(nested));  // already there
  EXPECT_FALSE(CreateFolders(top + "/file/below"));
  EXPECT_FALSE(CreateFolders(""));

  fs::create_directory_symlink(dir_.path() / "文档", dir_.path() / "link");
  EXPECT_TRUE(IsSameFolder(top + "/link", top + Utf8ToText("/文档")));
  EXPECT_TRUE(IsSameFolder(top, top + "/."));
  EXPECT_FALSE(IsSameFolder(top, nested));
  // Two missing paths spelled alike are not the same folder, so the check resolves real folders
  // rather than comparing strings.
  EXPECT_FALSE(IsSameFolder(top + "/missing", top + "/missing"));
  EXPECT_TRUE(IsSameFolder("", "/"));
}

}  // namespace
}  // namespace textops
