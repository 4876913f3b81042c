// A replacement on the system's own files whose commit fails at its last
// steps, where the files in memory of the other tests cannot fail as a disk
// does: the flush (made to fail through the layer's test hook) and the
// rename (a folder that is not empty has come where the target goes).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/files_testing.h"

namespace textops {
namespace {

namespace fs = std::filesystem;
using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class FileReplacementCommitTest : public ::testing::Test {
 protected:
  // Begins replacing out.rux, an earlier file, with new content, runs
  // `before_commit`, and returns what Commit() gives.
  bool CommitAfter(const std::function<void()>& before_commit) {
    WriteFile(dir_.Path("out.rux"), "earlier");
    const std::unique_ptr<FileReplacement> replacement =
        CreateFileReplacement(Utf8ToText(dir_.File("out.rux")));
    EXPECT_TRUE(replacement && replacement->Append("new content"));
    before_commit();
    return replacement && replacement->Commit();
  }

  TempDir dir_;
};

TEST_F(FileReplacementCommitTest, AFlushThatFailsKeepsTheEarlierFile) {
  const bool committed = CommitAfter([] { MakeFlushesFailForTesting(true); });
  MakeFlushesFailForTesting(false);
  EXPECT_FALSE(committed);
  EXPECT_EQ(ReadFile(dir_.Path("out.rux")), "earlier");
  EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{"out.rux"});
}

TEST_F(FileReplacementCommitTest, ARenameOntoAFolderKeepsTheFolder) {
  EXPECT_FALSE(CommitAfter([this] {
    fs::remove(dir_.Path("out.rux"));
    fs::create_directory(dir_.Path("out.rux"));
    WriteFile(dir_.Path("out.rux/inside"), "inside");
  }));
  EXPECT_EQ(ReadFile(dir_.Path("out.rux/inside")), "inside");
  EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{"out.rux"});
}

}  // namespace
}  // namespace textops
