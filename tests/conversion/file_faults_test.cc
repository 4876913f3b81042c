// The conversion jobs when a file call fails: a small text file and a small
// folder are converted through files in memory once without a fault, counting
// the calls of each kind, and then once per call with that call failing. Each
// failure must give its message, and leave every file as it was: an earlier
// template file byte for byte, and no temporary file. Only a job that read a
// text again, dropping the template file it had begun, may get past a fault
// in that file; it must then write what it writes without one.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>

#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"
#include "textops/codepage.h"
#include "textops/paths.h"

namespace conversion {
namespace {

using testing_support::FaultyFileSystem;
using testing_support::FileCall;
using testing_support::FileCallName;
using testing_support::MemoryFileSystem;
using textops::JoinPath;
using textops::Utf8ToText;

struct FaultCase {
  const char* name;
  bool folder;  // the folder job on "in", or the single-file job on one file of it
  size_t piece_size;
  const char* text_file = "笔记";  // the single-file job's, in "in", without ".txt"
  bool reads_again = false;        // the job reads its first text again
};
void PrintTo(const FaultCase& fault_case, std::ostream* out) { *out << fault_case.name; }

constexpr FaultCase kFaultCases[] = {
    {"FileInSmallPieces", false, 5},
    {"FileWhole", false, kTextFilePieceSize},
    {"FolderInSmallPieces", true, 5},
    {"FolderWhole", true, kTextFilePieceSize},
    // UTF-8 up to its first line break, GB18030 after: read once on a guess,
    // then again.
    {"FileReadAgainInSmallPieces", false, 5, "later", true},
};

class FileFaultsTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  FileFaultsTest()
      : text_file_(JoinPath("in", Utf8ToText(GetParam().text_file) + ".txt")),
        name_(GetParam().folder ? "in" : Utf8ToText(GetParam().text_file)),
        output_(JoinPath("out", name_ + ".rux")) {}

  // The input folder, with a UTF-8 and a GB18030 text file of a few reads
  // each, one that is UTF-8 only in its first line, an empty one and one that
  // is not a text file, and the output folder, with an earlier template file
  // of the name that the job writes.
  static void AddFiles(MemoryFileSystem& files, const std::string& output) {
    std::string utf8 = "\xEF\xBB\xBF";
    std::string gb18030;
    for (int line = 0; line < 10; ++line) {
      utf8 += "<line> & \xE4\xB8\xAD\xE6\x96\x87 " + std::to_string(line) + "\r\n";
      gb18030 += "\xD6\xD0\xCE\xC4 \x81\x30\x81\x30 ]]> " + std::to_string(line) + "\r\n";
    }
    files.AddFile(JoinPath("in", "a.txt"), utf8);
    files.AddFile(JoinPath("in", Utf8ToText("笔记.txt")), gb18030);
    files.AddFile(JoinPath("in", "later.txt"), "first line\r\nsecond line\r\n\xD6\xD0\r\n");
    files.AddFile(JoinPath("in", "empty.txt"), "");
    files.AddFile(JoinPath("in", "notes.md"), "not a text file\r\n");
    files.AddFolder("out");
    files.AddFile(output, "earlier template file");
  }

  // Runs the job of the case on `files`; returns its result and sets message_.
  bool Convert(textops::FileSystem& files, std::stop_token stop = {}) {
    JobSettings settings;
    settings.files = &files;
    settings.stop = std::move(stop);
    settings.output_folder = "out";
    settings.piece_size = GetParam().piece_size;
    message_.clear();
    return GetParam().folder ? ConvertTextFolder("in", message_, settings)
                             : ConvertTextFile(text_file_, message_, settings);
  }

  // The message of a job whose call `call` failed, about `failed_path`.
  std::string ExpectedMessage(FileCall call, const std::string& failed_path) const {
    switch (call) {
      case FileCall::kOpen:
      case FileCall::kRead:
        return Utf8ToText("无法读取文件：") + failed_path;
      case FileCall::kList:
        return Utf8ToText("无法读取文件夹：") + failed_path;
      case FileCall::kCreate:
      case FileCall::kAppend:
      case FileCall::kFlush:
      case FileCall::kCommit:
      case FileCall::kMakeFolder:
      case FileCall::kMove:
        break;
    }
    return name_ + Utf8ToText(".rux文件写入失败。");
  }

  const std::string text_file_;
  const std::string name_;  // of the template
  const std::string output_;
  std::string message_;
};

TEST_P(FileFaultsTest, EveryFailingCallKeepsTheFilesAndSaysWhy) {
  MemoryFileSystem plain_files;
  AddFiles(plain_files, output_);
  ASSERT_TRUE(Convert(plain_files)) << message_;
  const std::string converted = plain_files.Files().at(output_);

  MemoryFileSystem files;
  AddFiles(files, output_);
  const std::map<std::string, std::string> before = files.Files();
  FaultyFileSystem counted(files);
  ASSERT_TRUE(Convert(counted)) << message_;
  EXPECT_EQ(message_, Utf8ToText("文件已保存：") + output_);
  std::map<std::string, std::string> after = before;
  after[output_] = converted;
  EXPECT_EQ(files.Files(), after) << "without a fault";

  int faults = 0;
  for (const FileCall call : testing_support::kFileCalls) {
    for (int index = 0; index < counted.Calls(call); ++index, ++faults) {
      SCOPED_TRACE(testing::Message() << FileCallName(call) << " call " << index << " fails");
      MemoryFileSystem fresh;
      AddFiles(fresh, output_);
      FaultyFileSystem faulty(fresh);
      faulty.FailCall(call, index);
      if (Convert(faulty)) {
        // Only a job that dropped a template file gets past a fault, or
        // past a call that it made to that file in one run and not in this
        // one: the writes still waiting when a file is dropped are not made.
        EXPECT_TRUE(GetParam().reads_again) << message_;
        EXPECT_EQ(fresh.Files(), after);
        continue;
      }
      ASSERT_TRUE(faulty.FailedPath()) << "the call was not made";
      EXPECT_EQ(message_, ExpectedMessage(call, *faulty.FailedPath()));
      EXPECT_EQ(fresh.Files(), before);
    }
  }
  // Every kind of call that the job makes is tried.
  for (const FileCall call : {FileCall::kOpen, FileCall::kCreate, FileCall::kRead,
                              FileCall::kAppend, FileCall::kFlush, FileCall::kCommit}) {
    EXPECT_GT(counted.Calls(call), 0) << FileCallName(call);
  }
  EXPECT_EQ(counted.Calls(FileCall::kList), GetParam().folder ? 1 : 0);
  // A job that reads its text again begins a second template file.
  EXPECT_EQ(counted.Calls(FileCall::kCreate), GetParam().reads_again ? 2 : 1);
  RecordProperty("faults", faults);
}

// A stop that comes while the template file is flushed, the last moment
// before it would be put in place, still keeps every file as it was.
TEST_P(FileFaultsTest, AStopDuringTheLastFlushKeepsTheFiles) {
  MemoryFileSystem files;
  AddFiles(files, output_);
  const std::map<std::string, std::string> before = files.Files();
  FaultyFileSystem slow(files);
  std::stop_source stop;
  slow.HoldFlushesUntil(stop.get_token());
  std::atomic<bool> ended = false;
  bool converted = true;
  std::jthread job([&] {
    converted = Convert(slow, stop.get_token());
    ended = true;
  });
  while (!ended && slow.Calls(FileCall::kFlush) == 0) std::this_thread::yield();
  stop.request_stop();
  job.join();
  EXPECT_EQ(slow.Calls(FileCall::kFlush), 1);
  EXPECT_FALSE(converted);
  EXPECT_EQ(message_, Utf8ToText("转换已取消。"));
  EXPECT_EQ(files.Files(), before);
}

INSTANTIATE_TEST_SUITE_P(Jobs, FileFaultsTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the table relies on: a replacement is a file of its own until it is
// committed, so that one left behind shows, also after a failed write.
TEST(FileFaultsLayersTest, ReplacementIsATemporaryFileUntilCommitted) {
  MemoryFileSystem files;
  files.AddFolder("out");
  const std::string target = JoinPath("out", "t.rux");
  files.AddFile(target, "old");
  FaultyFileSystem faulty(files);
  faulty.FailCall(FileCall::kAppend, 1);
  {
    const auto replacement = faulty.CreateFileReplacement(target);
    ASSERT_TRUE(replacement);
    EXPECT_TRUE(replacement->Append("abcd"));
    EXPECT_FALSE(replacement->Append("efgh"));
    EXPECT_EQ(files.ListFiles("out")->size(), 2u);
    EXPECT_EQ(files.Files().size(), 2u);
    for (const auto& [path, bytes] : files.Files())
      EXPECT_EQ(bytes, path == target ? "old" : "abcdef");
    EXPECT_FALSE(replacement->Commit());
  }
  EXPECT_EQ(files.Files(), (std::map<std::string, std::string>{{target, "old"}}));

  const auto replacement = faulty.CreateFileReplacement(target);
  ASSERT_TRUE(replacement);
  EXPECT_TRUE(replacement->Append("ne") && replacement->Append("w") && replacement->Commit());
  EXPECT_EQ(files.Files(), (std::map<std::string, std::string>{{target, "new"}}));
  EXPECT_FALSE(files.CreateFileReplacement(JoinPath("missing", "t.rux")));
}

}  // namespace
}  // namespace conversion
