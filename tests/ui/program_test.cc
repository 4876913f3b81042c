// Where the .rux files go: the run directory that start-up chooses for a
// portable copy, an installed copy and a copy in a folder it cannot write.
#include "ui/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(ChooseRunDirectoryTest, OwnFolderOnlyForAPortableCopyThatCanWriteThere) {
  struct Case {
    std::string_view name;
    bool installed, writable;
    std::string_view run_directory;
  };
  const Case cases[] = {
      {.name = "portable", .installed = false, .writable = true, .run_directory = "/opt/tf"},
      {.name = "portable, folder not writable",
       .installed = false,
       .writable = false,
       .run_directory = "/home/u/Documents/Tabulon Forge"},
      // Also as root, for whom the system folder is writable.
      {.name = "installed",
       .installed = true,
       .writable = true,
       .run_directory = "/home/u/Documents/Tabulon Forge"},
      {.name = "installed, folder not writable",
       .installed = true,
       .writable = false,
       .run_directory = "/home/u/Documents/Tabulon Forge"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseRunDirectory("/opt/tf", c.installed, c.writable, "/home/u/Documents"),
              c.run_directory)
        << c.name;
  }
}

class SetUpRunDirectoryTest : public ::testing::Test {
 protected:
  SetUpRunDirectoryTest() {
    fs::create_directories(dir_.path() / "prefix" / "bin");
    fs::create_directories(dir_.path() / "portable");
  }
  ~SetUpRunDirectoryTest() override { textops::SetRunDirectory(earlier_); }

  // The path of `name` in the test's folder, as a text.
  std::string Text(std::string_view name) const { return textops::Utf8ToText(dir_.File(name)); }

  const std::string earlier_ = textops::RunDirectory();
  TempDir dir_;
};

TEST_F(SetUpRunDirectoryTest, PortableCopyKeepsItsFolder) {
  SetUpRunDirectory(Text("portable"), Text("prefix/bin"), Text("文档"));
  EXPECT_EQ(textops::RunDirectory(), Text("portable"));
  EXPECT_FALSE(fs::exists(dir_.path() / "文档"));
}

TEST_F(SetUpRunDirectoryTest, InstalledCopyCreatesTheFolderInTheDocuments) {
  // The install folder as the build names it may differ from the path of
  // the running program (a symbolic link in it, say).
  fs::create_directory_symlink(dir_.path() / "prefix", dir_.path() / "link");
  SetUpRunDirectory(Text("prefix/bin"), Text("link/bin"), Text("home/文档"));
  EXPECT_EQ(textops::RunDirectory(), Text("home/文档/Tabulon Forge"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "home" / "文档" / "Tabulon Forge"));
}

TEST_F(SetUpRunDirectoryTest, DocumentsFolderThatCannotBeMadeStillGivesTheRunDirectory) {
  testing_support::WriteFile(dir_.path() / "file", "x");
  SetUpRunDirectory(Text("prefix/bin"), Text("prefix/bin"), Text("file"));
  EXPECT_EQ(textops::RunDirectory(), Text("file/Tabulon Forge"));
  EXPECT_FALSE(textops::FolderIsWritable(textops::RunDirectory()));
}

TEST_F(SetUpRunDirectoryTest, CopyInAFolderItCannotWriteUsesTheDocuments) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  fs::permissions(dir_.path() / "portable", fs::perms::owner_read | fs::perms::owner_exec);
  SetUpRunDirectory(Text("portable"), Text("prefix/bin"), Text("文档"));
  EXPECT_EQ(textops::RunDirectory(), Text("文档/Tabulon Forge"));
  EXPECT_TRUE(fs::is_directory(dir_.path() / "文档" / "Tabulon Forge"));
  fs::permissions(dir_.path() / "portable", fs::perms::owner_all);
}

}  // namespace
}  // namespace ui
