// The jobs and text files that they cannot read: the folder job fails whole
// for each one that it lists, the single-file job for its file; either names
// the file, writes nothing and keeps an earlier template file exactly as it
// was. A file that cannot be read is never taken for an empty one. On each
// platform every cause that can be made there.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "support/forwarding_file_system.h"
#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"

namespace conversion {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using textops::Utf8ToText;

// The system's files, but the file `doomed` is removed right after a folder
// is listed: it goes between the listing and the reading.
class FilesRemovingAfterListing final : public testing_support::ForwardingFileSystem {
 public:
  explicit FilesRemovingAfterListing(fs::path doomed) : doomed_(std::move(doomed)) {}

  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override {
    std::optional<std::vector<std::string>> names = files_.ListFiles(folder);
    fs::remove(doomed_);
    return names;
  }

 private:
  const fs::path doomed_;
};

// The folder in/f holds a.txt and c.txt, which can be read, and the run
// directory out/ an earlier f.rux.
class UnreadableFilesTest : public ::testing::Test {
 protected:
  UnreadableFilesTest() {
    fs::create_directories(dir_.Path("in/f"));
    fs::create_directory(dir_.Path("out"));
    WriteFile(dir_.Path("in/f/a.txt"), "first");
    WriteFile(dir_.Path("in/f/c.txt"), "last");
    WriteFile(dir_.Path("out/f.rux"), "earlier");
    textops::SetRunDirectory(Utf8ToText(dir_.File("out")));
  }

  std::string Folder() const { return Utf8ToText(dir_.File("in/f")); }

  // Runs the folder job over in/f, which must fail naming the file `name`
  // (a text in the program's code page) and leave out/ as it was.
  void ExpectFailureNaming(const std::string& name, textops::FileSystem* files = nullptr) {
    JobSettings settings;
    if (files != nullptr) settings.files = files;
    std::string message;
    EXPECT_FALSE(ConvertTextFolder(Folder(), message, settings));
    EXPECT_EQ(message, Utf8ToText("无法读取文件：") + textops::JoinPath(Folder(), name));
    EXPECT_EQ(ReadFile(dir_.Path("out/f.rux")), "earlier");
    EXPECT_EQ(testing_support::NamesIn(dir_.Path("out")), std::vector<std::string>{"f.rux"});
  }

  TempDir dir_;
};

TEST_F(UnreadableFilesTest, FileRemovedBetweenListingAndReading) {
  WriteFile(dir_.Path("in/f/b.txt"), "gone before it is read");
  FilesRemovingAfterListing files(dir_.Path("in/f/b.txt"));
  ExpectFailureNaming("b.txt", &files);
}

#ifdef _WIN32

// Holds `path` open as another program may, without sharing it for reading,
// until the object goes.
class HeldOpen {
 public:
  explicit HeldOpen(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (held()) CloseHandle(handle_);
  }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  const HANDLE handle_;
};

TEST_F(UnreadableFilesTest, FileHeldOpenWithoutReadSharing) {
  WriteFile(dir_.Path("in/f/b 笔记.txt"), "locked");
  {
    const HeldOpen held(dir_.Path("in/f/b 笔记.txt"));
    ASSERT_TRUE(held.held());
    ExpectFailureNaming(Utf8ToText("b 笔记.txt"));
  }
  std::string message;  // once it is let go, the job reads it
  EXPECT_TRUE(ConvertTextFolder(Folder(), message));
}

#else

TEST_F(UnreadableFilesTest, EntriesThatAreNoReadableFile) {
  struct Case {
    std::string name;         // UTF-8, or bytes that are not
    std::string listed_name;  // as the job names it, UTF-8
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {.name = "b fifo.txt",
       .listed_name = "b fifo.txt",
       .make = [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {.name = "b dangling.txt",
       .listed_name = "b dangling.txt",
       .make = [](const fs::path& path) { fs::create_symlink("gone.txt", path); }},
      // The name cannot be told to the system again after its conversion to
      // the program's code page, where the stray byte became "?".
      {.name = "b \xFF.txt",
       .listed_name = "b ?.txt",
       .make = [](const fs::path& path) { WriteFile(path, "not UTF-8"); }},
      // The same, beside a file that has the converted name: that one can be
      // read, the other one still cannot.
      {.name = "b \xFE.txt",
       .listed_name = "b ?.txt",
       .make =
           [](const fs::path& path) {
             WriteFile(path, "not UTF-8");
             WriteFile(path.parent_path() / "b ?.txt", "UTF-8");
           }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed_name);
    const fs::path path = dir_.Path("in/f") / c.name;
    c.make(path);
    ExpectFailureNaming(Utf8ToText(c.listed_name));
    fs::remove(path);
  }
}

TEST_F(UnreadableFilesTest, FileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  WriteFile(dir_.Path("in/f/b.txt"), "private");
  fs::permissions(dir_.Path("in/f/b.txt"), fs::perms::owner_write);
  ExpectFailureNaming("b.txt");
}

#endif

TEST_F(UnreadableFilesTest, TextFileThatCannotBeOpenedIsNamedNotTakenForEmpty) {
  struct Case {
    std::string name;  // UTF-8
    std::function<void(const fs::path&)> make;
    bool readable = false;
  };
  std::vector<Case> cases = {
      {.name = "folder.txt", .make = [](const fs::path& path) { fs::create_directory(path); }},
      {.name = "empty.txt",
       .make = [](const fs::path& path) { WriteFile(path, ""); },
       .readable = true},
  };
#ifndef _WIN32
  cases.push_back({.name = "fifo.txt",
                   .make = [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }});
  if (geteuid() != 0) {  // root reads a file without read permission
    cases.push_back({.name = "private.txt", .make = [](const fs::path& path) {
                       WriteFile(path, "private");
                       fs::permissions(path, fs::perms::owner_write);
                     }});
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_.Path("in/" + c.name);
    c.make(path);
    const std::string rux = std::string(textops::FileNameWithoutExtension(c.name)) + ".rux";
    WriteFile(dir_.Path("out/" + rux), "earlier");
    std::string message;
    EXPECT_FALSE(ConvertTextFile(Utf8ToText(dir_.File("in/" + c.name)), message));
    EXPECT_EQ(message, c.readable ? Utf8ToText("该txt文件内容为空，或太少。")
                                  : Utf8ToText("无法读取文件：" + dir_.File("in/" + c.name)));
    EXPECT_EQ(ReadFile(dir_.Path("out/" + rux)), "earlier");
    fs::remove(dir_.Path("out/" + rux));
    EXPECT_EQ(testing_support::NamesIn(dir_.Path("out")), std::vector<std::string>{"f.rux"});
  }
}

#ifdef _WIN32
TEST_F(UnreadableFilesTest, TextFileHeldOpenWithoutReadSharingIsNamed) {
  WriteFile(dir_.Path("in/笔记.txt"), "locked");
  const HeldOpen held(dir_.Path("in/笔记.txt"));
  ASSERT_TRUE(held.held());
  std::string message;
  EXPECT_FALSE(ConvertTextFile(Utf8ToText(dir_.File("in/笔记.txt")), message));
  EXPECT_EQ(message, Utf8ToText("无法读取文件：" + dir_.File("in/笔记.txt")));
}
#endif

TEST_F(UnreadableFilesTest, EmptyFilesStillGetNoEntryAndFailNothing) {
  WriteFile(dir_.Path("in/f/b.txt"), "");
  std::string message;
  EXPECT_TRUE(ConvertTextFolder(Folder(), message));
  EXPECT_NE(ReadFile(dir_.Path("out/f.rux")), "earlier");
}

}  // namespace
}  // namespace conversion
