// What a restore needs of the files layer, the same on every platform: a
// move that never replaces, and temporary folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"

namespace textops {
namespace {

using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class MovesTest : public ::testing::Test {
 protected:
  // The path of `name` in the test's folder, as a text.
  std::string Text(std::string_view name) const { return Utf8ToText(dir_.File(name)); }
  TempDir dir_;
};

TEST_F(MovesTest, MoveToNewNameNeverReplaces) {
  WriteFile(dir_.Path("笔记.tmp"), "new");
  WriteFile(dir_.Path("已有.txt"), "mine");
  std::filesystem::create_directory(dir_.Path("空文件夹"));
  std::filesystem::create_directory(dir_.Path("新文件夹.tmp"));
  WriteFile(dir_.Path("新文件夹.tmp/一.txt"), "1");

  // A name that is taken, by a file or by a folder (an empty one too),
  // leaves both as they were.
  for (const char* taken : {"已有.txt", "空文件夹"}) {
    for (const char* from : {"笔记.tmp", "新文件夹.tmp"}) {
      EXPECT_EQ(MoveToNewName(Text(from), Text(taken)), MoveResult::kNameTaken)
          << from << " onto " << taken;
    }
  }
  EXPECT_EQ(MoveToNewName(Text("不在.tmp"), Text("别处.txt")), MoveResult::kFailed);
  EXPECT_EQ(MoveToNewName(Text("笔记.tmp"), Text("无此文件夹/笔记.txt")), MoveResult::kFailed);
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::vector<std::string>{"已有.txt", "新文件夹.tmp", "空文件夹", "笔记.tmp"}));
  EXPECT_EQ(ReadFile(dir_.Path("已有.txt")), "mine");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path("空文件夹")));

  // A free name takes the file, or the folder with its files.
  EXPECT_EQ(MoveToNewName(Text("笔记.tmp"), Text("笔记.txt")), MoveResult::kMoved);
  EXPECT_EQ(MoveToNewName(Text("新文件夹.tmp"), Text("新文件夹")), MoveResult::kMoved);
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::vector<std::string>{"已有.txt", "新文件夹", "空文件夹", "笔记.txt"}));
  EXPECT_EQ(ReadFile(dir_.Path("笔记.txt")), "new");
  EXPECT_EQ(ReadFile(dir_.Path("新文件夹/一.txt")), "1");
}

TEST_F(MovesTest, TemporaryFoldersAreNewAndGoWithTheirFiles) {
  const std::optional<std::string> first = CreateTemporaryFolder(Utf8ToText(dir_.Utf8()));
  const std::optional<std::string> second = CreateTemporaryFolder(Utf8ToText(dir_.Utf8()));
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(NamesIn(dir_.path()).size(), 2u);
  EXPECT_EQ(CreateTemporaryFolder(Text("无此文件夹")), std::nullopt);

  const std::filesystem::path first_path = testing_support::Utf8Path(TextToUtf8(*first));
  WriteFile(first_path / "a.txt", "a");
  WriteFile(first_path / "b.txt", "b");
  EXPECT_TRUE(RemoveFolderWithFiles(*first));
  EXPECT_FALSE(std::filesystem::exists(first_path));

  // A subfolder is not the job's: it stays, and so does the folder.
  const std::filesystem::path second_path = testing_support::Utf8Path(TextToUtf8(*second));
  std::filesystem::create_directory(second_path / "sub");
  WriteFile(second_path / "c.txt", "c");
  EXPECT_FALSE(RemoveFolderWithFiles(*second));
  EXPECT_EQ(NamesIn(second_path), std::vector<std::string>{"sub"});
}

}  // namespace
}  // namespace textops
