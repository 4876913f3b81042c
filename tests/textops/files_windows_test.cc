// The files layer on Windows (under wine here): wide names, both separators,
// the read-only attribute, atomic replacement and paths beyond MAX_PATH.
#include <windows.h>
//
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"

namespace textops {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Utf8String;
using testing_support::WriteFile;

std::wstring Wide(const fs::path& path) { return path.wstring(); }

// The whole file at `path`, read through OpenSequentialFile in small pieces;
// nullopt when it cannot be opened or read.
std::optional<std::string> ReadAll(std::string_view path) {
  const std::unique_ptr<SequentialFile> file = OpenSequentialFile(path);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[3];
  for (;;) {
    const std::optional<size_t> got = file->Read(buffer, sizeof(buffer));
    if (!got) return std::nullopt;
    if (*got == 0) return bytes;
    bytes.append(buffer, *got);
  }
}

// Replaces the file at `path` by `parts` through CreateFileReplacement.
bool Replace(std::string_view path, std::initializer_list<std::string_view> parts) {
  const std::unique_ptr<FileReplacement> replacement = CreateFileReplacement(path);
  if (!replacement) return false;
  for (std::string_view part : parts) {
    if (!replacement->Append(part)) return false;
  }
  return replacement->Commit();
}

void SetReadOnly(const fs::path& path) {
  SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

class FilesWindowsTest : public ::testing::Test {
 protected:
  // The path of `name` in the folder as a text of the program.
  std::string Text(std::string_view name) const { return Utf8ToText(dir_.File(name)); }

  // Names in the folder, to show that no temporary file stays behind.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.push_back(Utf8String(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
};

TEST_F(FilesWindowsTest, FileExists) {
  for (const char* name : {"notes.txt", "笔记.txt", "한국어 😀.txt", "[a].md"}) {
    WriteFile(dir_.Path(name), "x");
  }
  fs::create_directory(dir_.Path("sub"));
  const std::string dir = Utf8ToText(dir_.Utf8());
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {.path = Text("notes.txt"), .exists = true},
      {.path = Text("笔记.txt"), .exists = true},
      {.path = Text("한국어 😀.txt"), .exists = true},
      {.path = dir + "/notes.txt", .exists = true},
      {.path = Text("sub"), .exists = true},
      {.path = Text("sub") + "\\", .exists = true},
      {.path = dir, .exists = true},
      {.path = "C:\\", .exists = true},
      {.path = Text("missing.txt"), .exists = false},
      {.path = Text("missing\\notes.txt"), .exists = false},
      {.path = "", .exists = false},
      // A path names exactly the file that it spells: no wildcards, and a
      // character that no file name can hold names no file.
      {.path = Text("*.txt"), .exists = false},
      {.path = Text("note?.txt"), .exists = false},
      {.path = Text("?记.txt"), .exists = false},
      {.path = Text("한*"), .exists = false},
      {.path = Text("notes.txt:stream"), .exists = false},
      {.path = Text("notes.txt|"), .exists = false},
      {.path = Text("<notes>.txt"), .exists = false},
      {.path = Text("[a].md"), .exists = true},
      {.path = Text("a.md"), .exists = false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.exists) << TextToUtf8(c.path);
  }
}

// Two names are one when the file system takes one for the other: on
// Windows whatever their case, for every letter that has one.
TEST_F(FilesWindowsTest, CompareFileNamesTellsNamesApartAsTheFileSystemDoes) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {.a = "notes.txt", .b = "notes.txt", .same = true},
      {.a = "notes.txt", .b = "NOTES.TXT", .same = true},
      {.a = "Über.txt", .b = "über.txt", .same = true},
      {.a = "Жук", .b = "жук", .same = true},
      {.a = "Ｎote", .b = "ｎote", .same = true},
      {.a = "笔记", .b = "笔记", .same = true},
      {.a = "笔记", .b = "笔", .same = false},
      {.a = "notes", .b = "notes.txt", .same = false},
      {.a = "straße", .b = "STRASSE", .same = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    WriteFile(dir_.Path(c.a), "x");
    EXPECT_EQ(FileExists(Text(c.b)), c.same);  // the file system's answer
    EXPECT_EQ(CompareFileNames(Text(c.a), Text(c.b)) == 0, c.same);
    fs::remove(dir_.Path(c.a));
  }
  EXPECT_LT(CompareFileNames("a", "B"), 0);
  EXPECT_GT(CompareFileNames("B", "a"), 0);
}

TEST_F(FilesWindowsTest, SequentialFileReadsFilesOnly) {
  using namespace std::string_literals;
  WriteFile(dir_.Path("bytes"), "a\0b\xFF"s);
  WriteFile(dir_.Path("空.txt"), "");
  WriteFile(dir_.Path("held"), "being written");
  // Another program has it open for writing, as an editor or a program
  // writing its log does: it reads all the same.
  HANDLE writer =
      CreateFileW(Wide(dir_.Path("held")).c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(Text("bytes")), "a\0b\xFF"s);
  EXPECT_EQ(ReadAll(Utf8ToText(dir_.Utf8() + "/bytes")), "a\0b\xFF"s);
  EXPECT_EQ(ReadAll(Text("空.txt")), "");
  EXPECT_EQ(ReadAll(Text("missing")), std::nullopt);
  EXPECT_EQ(ReadAll(Utf8ToText(dir_.Utf8())), std::nullopt);
  EXPECT_EQ(ReadAll(Text("held")), "being written");
  EXPECT_EQ(ReadAll(""), std::nullopt);
  // Read again from the first byte.
  const std::unique_ptr<SequentialFile> file = OpenSequentialFile(Text("bytes"));
  ASSERT_NE(file, nullptr);
  char buffer[8];
  EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 4u);
  EXPECT_EQ(file->Read(buffer, sizeof(buffer)), 0u);
  EXPECT_TRUE(file->Rewind());
  EXPECT_EQ(file->Read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "a\0"s);
  CloseHandle(writer);
}

TEST_F(FilesWindowsTest, FileReplacementReplacesWholeContentUnderAnyName) {
  for (const char* name : {"out.rux", "笔记.rux", "한국어 😀.rux"}) {
    WriteFile(dir_.Path(name), "an earlier and longer content");
    EXPECT_TRUE(Replace(Text(name), {"ab", "", "cd"})) << name;
    EXPECT_EQ(ReadFile(dir_.Path(name)), "abcd") << name;
  }
  EXPECT_TRUE(Replace(Utf8ToText(dir_.Utf8() + "/new.rux"), {"x"}));
  EXPECT_EQ(ReadFile(dir_.Path("new.rux")), "x");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"new.rux", "out.rux", "笔记.rux", "한국어 😀.rux"}));
}

TEST_F(FilesWindowsTest, FileReplacementRefusesAndKeepsEverything) {
  WriteFile(dir_.Path("read-only.rux"), "earlier");
  SetReadOnly(dir_.Path("read-only.rux"));
  fs::create_directory(dir_.Path("folder.rux"));
  WriteFile(dir_.Path("held.rux"), "earlier");
  // Open without FILE_SHARE_DELETE: nothing can be moved over it.
  HANDLE holder =
      CreateFileW(Wide(dir_.Path("held.rux")).c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  EXPECT_EQ(CreateFileReplacement(""), nullptr);
  EXPECT_EQ(CreateFileReplacement(Text("missing\\out.rux")), nullptr);
  EXPECT_EQ(CreateFileReplacement(Text("read-only.rux")), nullptr);
  EXPECT_EQ(CreateFileReplacement(Text("folder.rux")), nullptr);
  // Moving over a file held for good fails at the end, after a second of
  // trying again: the temporary file goes.
  EXPECT_FALSE(Replace(Text("held.rux"), {"new"}));
  CloseHandle(holder);

  EXPECT_EQ(ReadFile(dir_.Path("read-only.rux")), "earlier");
  EXPECT_EQ(ReadFile(dir_.Path("held.rux")), "earlier");
  EXPECT_TRUE(fs::is_directory(dir_.Path("folder.rux")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"folder.rux", "held.rux", "read-only.rux"}));
  SetFileAttributesW(Wide(dir_.Path("read-only.rux")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FilesWindowsTest, AbandonedReplacementLeavesTheEarlierFileAndNoTemporaryFile) {
  WriteFile(dir_.Path("out.rux"), "earlier");
  {
    const std::unique_ptr<FileReplacement> replacement = CreateFileReplacement(Text("out.rux"));
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(replacement->Append("new"));
    EXPECT_EQ(Entries().size(), 2u);  // the temporary file, beside the target
  }
  EXPECT_EQ(ReadFile(dir_.Path("out.rux")), "earlier");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.rux"});
}

// Holds `path` open as a virus scanner may, sharing it for reading and
// writing but not for deletion, until Release() or the object's end.
class HeldWithoutDeleteSharing {
 public:
  explicit HeldWithoutDeleteSharing(const fs::path& path)
      : handle_(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldWithoutDeleteSharing() { Release(); }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST_F(FilesWindowsTest, ReplacementWaitsForATargetHeldForAMoment) {
  WriteFile(dir_.Path("held.rux"), "earlier");
  HeldWithoutDeleteSharing holder(dir_.Path("held.rux"));
  ASSERT_TRUE(holder.held());
  std::jthread scanner([&holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.Release();
  });
  EXPECT_TRUE(Replace(Text("held.rux"), {"new"}));
  EXPECT_EQ(ReadFile(dir_.Path("held.rux")), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"held.rux"});
}

TEST_F(FilesWindowsTest, PathsLongerThanMaxPath) {
  // Folders of 100 characters each, down to a file path of about 400.
  std::vector<std::wstring> folders{L"\\\\?\\" + Wide(dir_.path())};
  std::string text = dir_.Utf8();
  for (int depth = 0; depth < 3; ++depth) {
    const std::string part = std::to_string(depth) + std::string(99, 'd');
    folders.push_back(folders.back() + L"\\" + std::wstring(part.begin(), part.end()));
    text += "\\" + part;
    ASSERT_TRUE(CreateDirectoryW(folders.back().c_str(), nullptr));
  }
  const std::string path = Utf8ToText(text + "\\笔记.rux");
  ASSERT_GT(path.size(), size_t{MAX_PATH});
  EXPECT_TRUE(Replace(path, {"long"}));
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(ReadAll(path), "long");
  EXPECT_TRUE(Replace(path, {"longer"}));
  EXPECT_EQ(ReadAll(path), "longer");
  EXPECT_EQ(ListFiles(Utf8ToText(text)), std::vector<std::string>{Utf8ToText("笔记.rux")});
  // std::filesystem cannot remove them, beyond MAX_PATH.
  EXPECT_TRUE(DeleteFileW((folders.back() + L"\\笔记.rux").c_str()));
  while (folders.size() > 1) {
    EXPECT_TRUE(RemoveDirectoryW(folders.back().c_str()));
    folders.pop_back();
  }
}

TEST_F(FilesWindowsTest, ListFilesGivesFilesOnly) {
  WriteFile(dir_.Path("a.txt"), "x");
  WriteFile(dir_.Path("한국어.txt"), "x");
  fs::create_directory(dir_.Path("sub.txt"));
  std::vector<std::string> names = ListFiles(Utf8ToText(dir_.Utf8())).value();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", Utf8ToText("한국어.txt")}));
  EXPECT_EQ(ListFiles(Text("missing")), std::nullopt);
  EXPECT_EQ(ListFiles(""), std::nullopt);
}

TEST_F(FilesWindowsTest, FoldersWritableCreatedAndCompared) {
  fs::create_directory(dir_.Path("a"));
  WriteFile(dir_.Path("file"), "x");
  EXPECT_TRUE(FolderIsWritable(Text("a")));
  EXPECT_FALSE(FolderIsWritable(Text("file")));
  EXPECT_FALSE(FolderIsWritable(Text("missing")));
  EXPECT_TRUE(CreateFolders(Text("b/文档/Tabulon Forge")));
  EXPECT_TRUE(fs::is_directory(dir_.Path("b/文档/Tabulon Forge")));
  EXPECT_TRUE(CreateFolders(Text("a")));
  EXPECT_FALSE(CreateFolders(Text("file/sub")));
  EXPECT_TRUE(IsSameFolder(Text("a"), Utf8ToText(dir_.Utf8() + "/b/../a/")));
  EXPECT_FALSE(IsSameFolder(Text("a"), Text("b")));
  EXPECT_FALSE(IsSameFolder(Text("a"), ""));
  EXPECT_FALSE(IsSameFolder(Text("file"), Text("file")));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a", "b", "file"}));
}

// wine's drives C: and Z: have no volume label.
TEST(FolderNameTest, DriveRootsByLetterSharesByTheirName) {
  struct Case {
    std::string_view folder, name;
  };
  const Case cases[] = {
      {"C:\\", "C盘"},
      {"c:", "C盘"},
      {"C:/", "C盘"},
      {"\\\\?\\C:\\", "C盘"},
      {"Z:\\", "Z盘"},
      {"\\\\server\\share", "share"},
      {"\\\\server\\共享\\", "共享"},
      {"C:\\笔记\\", "笔记"},
      {"C:\\笔记\\.", "笔记"},
      {"C:\\笔记\\sub\\..\\", "笔记"},
      {"C:\\..", "C盘"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderName(Utf8ToText(c.folder)), Utf8ToText(c.name)) << c.folder;
  }
}

// scripts/test-windows.sh gives wine a drive T: labelled "学习资料".
TEST(FolderNameTest, DriveRootWithAVolumeLabelIsNamedByIt) {
  if (GetDriveTypeW(L"T:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "No drive T: here.";
  EXPECT_EQ(FolderName("T:\\"), Utf8ToText("学习资料"));
  EXPECT_EQ(FolderName("t:"), Utf8ToText("学习资料"));
  EXPECT_EQ(FolderName("T:\\notes"), "notes");
}

TEST(RunDirectoryTest, IsTheProgramsFolderUntilSet) {
  wchar_t program[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  ASSERT_GT(length, 0u);
  const fs::path folder = fs::path(program).parent_path();
  EXPECT_EQ(RunDirectory(), Utf8ToText(Utf8String(folder)));
  EXPECT_NE(RunDirectory().back(), '\\');
  SetRunDirectory("C:\\elsewhere");
  EXPECT_EQ(RunDirectory(), "C:\\elsewhere");
}

}  // namespace
}  // namespace textops
