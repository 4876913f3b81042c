// The restore job and the listing, through files in memory (and once on
// disk): what a template becomes, under which names, and that a failure or a
// stop at any call leaves every file and folder as it was.
#include "conversion/restore_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion/base64.h"
#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"
#include "support/temp_dir.h"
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

// Every restored text file starts with these UTF-8 byte-order-mark bytes, as the expected contents
// below show.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// A template document (UTF-8) of `entries`, each a title and its lines.
struct Entry {
  std::string title;
  std::vector<std::string> lines;
};
std::string Document(std::string_view title, const std::vector<Entry>& entries) {
  // Lines are joined with CRLF, with none after the closing tag. Titles and lines go in verbatim,
  // so a case can pass escaped markup such as "&lt;a&gt;" or raw markup such as "a<b".
  std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<template title=\"" +
                         std::string(title) + "\">\r\n";
  for (const Entry& entry : entries) {
    document += "<entry title=\"" + entry.title + "\">\r\n";
    for (const std::string& line : entry.lines) document += "<content>" + line + "</content>\r\n";
    document += "</entry>\r\n";
  }
  return document + "</template>";
}

// A path in "out" (names in UTF-8, "/" between them).
std::string Out(std::string_view name) {
  std::string path = "out";
  // Each piece between slashes is converted from UTF-8 and joined under "out". The loop runs while
  // start <= size, so an empty name or a trailing "/" still joins one empty piece. For example,
  // "章节/第1章.txt" joins "章节" and then "第1章.txt".
  for (size_t start = 0; start <= name.size();) {
    // When no "/" is left, find gives npos and min clamps it to the size, so the last piece runs
    // to the end. start then becomes size + 1, which ends the loop.
    const size_t end = std::min(name.find('/', start), name.size());
    path = JoinPath(path, Utf8ToText(name.substr(start, end - start)));
    start = end + 1;
  }
  return path;
}

constexpr std::string_view kInput = "in/t.rux";

// Files in memory with the folders "in" and "out".
struct Workspace {
  // Every expected Folders() set below starts from these two folders.
  Workspace() {
    files.AddFolder("in");
    files.AddFolder("out");
  }
  MemoryFileSystem files;
};

// Restores `file` (the template file's own bytes), put into `memory` as
// "in/t.rux", into "out" through `files`, reading it in pieces of 7 bytes.
bool Restore(MemoryFileSystem& memory, textops::FileSystem& files, const std::string& file,
             std::string& message, std::stop_token stop = {}) {
  // The template is put straight into memory rather than through `files`, so a faulty or meddling
  // wrapper neither counts nor disturbs this write.
  memory.AddFile(kInput, file);
  JobSettings settings;
  settings.files = &files;
  settings.output_folder = "out";
  // A small piece size makes even these short templates take several reads. The stop test depends
  // on that count.
  settings.piece_size = 7;
  settings.stop = stop;
  // The sentinel shows whether the job left the message untouched, as it does for a missing file.
  message = "unchanged";
  return RestoreTemplateFile(kInput, message, settings);
}
bool Restore(MemoryFileSystem& files, const std::string& file, std::string& message) {
  // Reads and writes go to the memory files directly, with no wrapper.
  return Restore(files, files, file, message);
}

// A template whose only entry has the template's title becomes one .txt file. Any other entries,
// including none, become a folder named after the template with one .txt per entry. Each file is
// the byte-order mark followed by every line and CRLF, so the lines "", "a", "" give BOM +
// "\r\na\r\n\r\n".
TEST(RestoreJobTest, OneEntryTitledLikeTheTemplateIsOneFileAnyOtherAFolder) {
  const std::string kLines = std::string(kBom) + "one\r\n二\r\n";
  const struct {
    const char* name;
    std::string document;
    const char* written;  // the file or folder that the message names
    std::map<std::string, std::string> files;
  } kCases[] = {
      {"one entry titled like the template",
       Document("笔记", {{"笔记", {"one", "二"}}}),
       "笔记.txt",
       {{Out("笔记.txt"), kLines}}},
      {"the title escaped",
       Document("&lt;a&gt;", {{"&#60;a>", {"one", "二"}}}),
       "_a_.txt",
       {{Out("_a_.txt"), kLines}}},
      {"one entry of another title",
       Document("章节", {{"第1章", {"one", "二"}}}),
       "章节",
       {{Out("章节/第1章.txt"), kLines}}},
      {"entries in the template's order, empty lines, the same title twice",
       Document("章节", {{"第2章", {"", "a", ""}}, {"第1章", {"one", "二"}}, {"第2章", {"b"}}}),
       "章节",
       {{Out("章节/第2章.txt"), std::string(kBom) + "\r\na\r\n\r\n"},
        {Out("章节/第1章.txt"), kLines},
        {Out("章节/第2章 (2).txt"), std::string(kBom) + "b\r\n"}}},
      {"empty titles", Document("", {{"", {"one", "二"}}}), ".txt", {{Out(".txt"), kLines}}},
      {"an empty template title",
       Document("", {{"a", {"x"}}, {"", {}}}),
       "未命名",
       {{Out("未命名/a.txt"), std::string(kBom) + "x\r\n"},
        {Out("未命名/.txt"), std::string(kBom)}}},
      {"no entry", Document("空", {}), "空", {}},
  };
  // Titles are compared after unescaping: "&lt;a&gt;" and "&#60;a>" both give "<a>", whose
  // brackets become "_". A repeated entry title gets " (2)". An empty template title names the
  // folder with the fixed placeholder, while an empty entry title still gives ".txt".
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace workspace;
    std::string message;
    // The template file holds the Base64 of the document.
    ASSERT_TRUE(Restore(workspace.files, EncodeBase64(c.document), message)) << message;
    EXPECT_EQ(message, Utf8ToText("文件已保存：") + Out(c.written));
    std::map<std::string, std::string> expected = c.files;
    // The input must be the only file besides the expected output.
    expected[std::string(kInput)] = EncodeBase64(c.document);
    EXPECT_EQ(workspace.files.Files(), expected);
    // No temporary folder stays; a folder that was written is there, empty or not.
    std::set<std::string> folders = {"in", "out"};
    // Only cases ending in ".txt" wrote a single file. Every other case leaves its folder, even
    // "no entry", which leaves an empty one.
    if (!std::string_view(c.written).ends_with(".txt")) folders.insert(Out(c.written));
    EXPECT_EQ(workspace.files.Folders(), folders);
  }
}

// Titles become plain names inside the output folder. Separators, the colon and a name of only
// dots turn into "_", a trailing dot or space turns into "_", and a reserved device name gains
// "_". For example, "x. " gives "x__" and ".." gives "__".
TEST(RestoreJobTest, TitlesNameEntriesOfTheOutputFolderOnly) {
  const struct {
    const char* title;
    const char* name;
  } kCases[] = {
      {"../../x", ".._.._x"}, {"/etc/x", "_etc_x"}, {"C:\\x", "C__x"}, {"CON", "CON_"},
      {"a/b", "a_b"},         {"..", "__"},         {"", ""},          {"x. ", "x__"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    // As the one file, and as a folder with the title for both.
    Workspace one_file, folder;
    std::string message;
    ASSERT_TRUE(
        Restore(one_file.files, EncodeBase64(Document(c.title, {{c.title, {"x"}}})), message))
        << message;
    ASSERT_TRUE(Restore(folder.files,
                        EncodeBase64(Document(c.title, {{c.title, {"x"}}, {"other", {"y"}}})),
                        message))
        << message;
    EXPECT_TRUE(one_file.files.Files().contains(Out(std::string(c.name) + ".txt")));
    // An empty title names the folder with the placeholder, but the file inside it is still
    // ".txt".
    const std::string folder_name = *c.name == '\0' ? "未命名" : c.name;
    EXPECT_TRUE(folder.files.Files().contains(Out(folder_name + "/" + c.name + ".txt")));
    // Every written file must lie inside the template's folder. The prefix is that folder joined
    // with an empty name.
    for (const auto& [path, bytes] : folder.files.Files()) {
      EXPECT_TRUE(path == kInput || path.starts_with(JoinPath(Out(folder_name), ""))) << path;
    }
  }
}

// Passes every call on to files in memory, and meddles: puts a file of the
// user's at the first place that a move goes to, just before the move, or
// requests a stop once the template file has been read a number of times.
class MeddlingFiles final : public testing_support::ForwardingFileSystem {
 public:
  // With the default of -1, no stop is ever requested, because reads_ starts at 0 and only grows.
  MeddlingFiles(MemoryFileSystem& files, bool user_between, int reads_before_stop = -1)
      : ForwardingFileSystem(files),
        memory_(files),
        user_between_(user_between),
        reads_before_stop_(reads_before_stop) {}

  // The job's settings take this token, so that a stop requested in Read reaches the job.
  std::stop_token stop() const { return stop_.get_token(); }
  // The reads of files opened here so far.
  int reads() const { return reads_; }

  // Each opened file is wrapped, so reads are counted across every file opened here. A failed open
  // passes its null through unwrapped.
  std::unique_ptr<textops::SequentialFile> OpenSequentialFile(std::string_view path) override {
    std::unique_ptr<textops::SequentialFile> file = files_.OpenSequentialFile(path);
    if (!file) return nullptr;
    return std::make_unique<StoppingReader>(*this, std::move(file));
  }
  textops::MoveResult MoveToNewName(std::string_view from, std::string_view to) override {
    // This happens only on the first move. The user's file lands at the destination just before
    // the move, so the move must not replace it.
    if (user_between_) memory_.AddFile(to, "the user's");
    user_between_ = false;
    return files_.MoveToNewName(from, to);
  }

 private:
  class StoppingReader final : public textops::SequentialFile {
   public:
    StoppingReader(MeddlingFiles& files, std::unique_ptr<textops::SequentialFile> file)
        : files_(files), file_(std::move(file)) {}
    std::optional<size_t> Read(char* buffer, size_t size) override {
      // The post-increment compares the count before this read. A value of 0 requests the stop on
      // the very first Read, and the read itself still goes ahead.
      if (files_.reads_++ == files_.reads_before_stop_) files_.stop_.request_stop();
      return file_->Read(buffer, size);
    }
    // Rewind and Size pass through without being counted.
    bool Rewind() override { return file_->Rewind(); }
    uint64_t Size() override { return file_->Size(); }

   private:
    MeddlingFiles& files_;
    const std::unique_ptr<textops::SequentialFile> file_;
  };

  // This is the same object the calls are forwarded to. The user's file is added here directly, so
  // it bypasses the overrides.
  MemoryFileSystem& memory_;
  bool user_between_;
  const int reads_before_stop_;
  int reads_ = 0;
  std::stop_source stop_;
};

// out/t.txt and out/t (2).txt are taken, so the first restore writes t (3).txt. The file "t"
// blocks the folder name, which gives "t (2)". On the third run the job picks t (4).txt, the
// user's file appears there first, and the result is t (5).txt.
TEST(RestoreJobTest, NothingIsOverwrittenNotEvenWhatAppearsMeanwhile) {
  const std::string one_file = EncodeBase64(Document("t", {{"t", {"x"}}}));
  const std::string folder = EncodeBase64(Document("t", {{"a", {"x"}}}));
  Workspace workspace;
  MemoryFileSystem& files = workspace.files;
  files.AddFile(Out("t.txt"), "mine");
  files.AddFile(Out("t (2).txt"), "mine too");
  std::string message;
  ASSERT_TRUE(Restore(files, one_file, message)) << message;
  EXPECT_EQ(message, Utf8ToText("文件已保存：") + Out("t (3).txt"));
  // A file of the folder's name is in the way too.
  files.AddFile(Out("t"), "a file");
  ASSERT_TRUE(Restore(files, folder, message)) << message;
  EXPECT_EQ(message, Utf8ToText("文件已保存：") + Out("t (2)"));

  MeddlingFiles user_between(files, /*user_between=*/true);
  ASSERT_TRUE(Restore(files, user_between, one_file, message)) << message;
  EXPECT_EQ(message, Utf8ToText("文件已保存：") + Out("t (5).txt"));
  const std::map<std::string, std::string> after = files.Files();
  EXPECT_EQ(after.at(Out("t.txt")), "mine");
  EXPECT_EQ(after.at(Out("t (2).txt")), "mine too");
  EXPECT_EQ(after.at(Out("t (3).txt")), std::string(kBom) + "x\r\n");
  EXPECT_EQ(after.at(Out("t (4).txt")), "the user's");
  EXPECT_EQ(after.at(Out("t (5).txt")), std::string(kBom) + "x\r\n");
}

// A counting run records how many calls of each kind a restore makes. Each call of each kind is
// then failed in turn, and every run must fail with the message for that kind and leave only the
// input and the two folders. The same holds for a stop requested at each read.
TEST(RestoreJobTest, EveryFailingCallAndAStopLeaveEverythingAsItWas) {
  const struct {
    std::string document;
    // The second case carries raw "<", non-UTF-8 bytes and many "&" characters, which the job has
    // to read in its older layout.
    const char* output;
  } kCases[] = {
      {Document("章节", {{"一", {"a", "b"}}, {"二", {std::string(40, 'c')}}}), "章节"},
      // Raw markup and GBK: the earlier programs' layout, read three times.
      {Document("笔记", {{"笔记", {"a<b", "\xB1\xCA\xBC\xC7", std::string(30, '&')}}}), "笔记.txt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.output);
    const std::string file = EncodeBase64(c.document);
    Workspace counted_workspace;
    FaultyFileSystem counted(counted_workspace.files);
    std::string message;
    // The counting run must succeed, so that the counts cover a whole restore.
    ASSERT_TRUE(Restore(counted_workspace.files, counted, file, message)) << message;

    for (const FileCall call : testing_support::kFileCalls) {
      for (int index = 0; index < counted.Calls(call); ++index) {
        SCOPED_TRACE(testing::Message() << FileCallName(call) << " call " << index << " fails");
        Workspace workspace;
        FaultyFileSystem faulty(workspace.files);
        faulty.FailCall(call, index);
        EXPECT_FALSE(Restore(workspace.files, faulty, file, message));
        // A failed open or read reports the unreadable input. Any other failure reports a write
        // failure that names the output.
        EXPECT_EQ(message, call == FileCall::kOpen || call == FileCall::kRead
                               ? Utf8ToText("无法读取文件：") + std::string(kInput)
                               : Utf8ToText(std::string(c.output) + "文件写入失败。"));
        EXPECT_EQ(workspace.files.Files(),
                  (std::map<std::string, std::string>{{"in/t.rux", file}}));
        EXPECT_EQ(workspace.files.Folders(), (std::set<std::string>{"in", "out"}));
      }
    }
    // Each of these kinds must occur at least once, so the failure loop above covers it.
    for (const FileCall call :
         {FileCall::kOpen, FileCall::kCreate, FileCall::kRead, FileCall::kAppend, FileCall::kCommit,
          FileCall::kMakeFolder, FileCall::kMove}) {
      EXPECT_GT(counted.Calls(call), 0) << FileCallName(call);
    }

    // A run with no stop counts the reads, which bounds the stop loop.
    Workspace reads_workspace;
    MeddlingFiles reading(reads_workspace.files, /*user_between=*/false);
    ASSERT_TRUE(Restore(reads_workspace.files, reading, file, message)) << message;
    // The stop comes during read number `reads`, counting from 0. That read always exists, because
    // the count is larger than `reads`.
    for (int reads = 0; reads < reading.reads(); ++reads) {
      SCOPED_TRACE(testing::Message() << "a stop after " << reads << " reads");
      Workspace workspace;
      MeddlingFiles stopping(workspace.files, /*user_between=*/false, reads);
      EXPECT_FALSE(Restore(workspace.files, stopping, file, message, stopping.stop()));
      EXPECT_EQ(message, Utf8ToText("转换已取消。"));
      EXPECT_EQ(workspace.files.Files(), (std::map<std::string, std::string>{{"in/t.rux", file}}));
      EXPECT_EQ(workspace.files.Folders(), (std::set<std::string>{"in", "out"}));
    }
  }
}

// Bad Base64, an unknown element and an empty file are refused by both restoring and listing with
// the same message, which can name a line. A missing file leaves the message as it was, and a
// folder gives the read-failure message.
TEST(RestoreJobTest, RefusedMissingAndUnreadableFilesWriteNothing) {
  const struct {
    const char* name;
    std::string file;
    const char* message;
  } kCases[] = {
      {"not Base64", "PD94!", "该rux文件不是有效的模板文件：Base64 编码有误"},
      {"another element", EncodeBase64("<template><b/></template>"),
       "该rux文件不是有效的模板文件：第 1 行：不认识的元素 b"},
      {"empty", "", "该rux文件不是有效的模板文件：第 1 行：没有 template 元素"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Workspace workspace;
    std::string message;
    EXPECT_FALSE(Restore(workspace.files, c.file, message));
    EXPECT_EQ(message, Utf8ToText(c.message));
    TemplateSummary summary;
    message.clear();
    JobSettings settings;
    settings.files = &workspace.files;
    EXPECT_FALSE(ListTemplateFile(kInput, summary, message, settings));
    EXPECT_EQ(message, Utf8ToText(c.message));
    // Only the input file is there.
    EXPECT_EQ(workspace.files.Files().size(), 1u);
    EXPECT_EQ(workspace.files.Folders(), (std::set<std::string>{"in", "out"}));
  }
  Workspace workspace;
  JobSettings settings;
  settings.files = &workspace.files;
  settings.output_folder = "out";
  std::string message = "unchanged";
  TemplateSummary summary;
  EXPECT_FALSE(RestoreTemplateFile("in/missing.rux", message, settings));
  EXPECT_FALSE(ListTemplateFile("in/missing.rux", summary, message, settings));
  // Neither call set the message for the missing file.
  EXPECT_EQ(message, "unchanged");
  // A folder exists, but cannot be read as a file.
  EXPECT_FALSE(RestoreTemplateFile("in", message, settings));
  EXPECT_EQ(message, Utf8ToText("无法读取文件：in"));
}

// Listing counts the lines of each entry, empty ones included. It unescapes titles, keeps a
// repeated title as its own entry and writes no file.
TEST(RestoreJobTest, ListsTitlesAndLinesAndWritesNothing) {
  Workspace workspace;
  const std::string file = EncodeBase64(
      Document("章节", {{"第1章", {"a", "", "b"}}, {"&lt;2&gt;", {}}, {"第1章", {"c"}}}));
  workspace.files.AddFile(kInput, file);
  JobSettings settings;
  settings.files = &workspace.files;
  TemplateSummary summary;
  std::string message = "unchanged";
  ASSERT_TRUE(ListTemplateFile(kInput, summary, message, settings));
  EXPECT_EQ(message, "unchanged");
  EXPECT_EQ(summary.title, Utf8ToText("章节"));
  ASSERT_EQ(summary.entries.size(), 3u);
  EXPECT_EQ(summary.entries[0].title, Utf8ToText("第1章"));
  EXPECT_EQ(summary.entries[0].lines, 3u);
  EXPECT_EQ(summary.entries[1].title, "<2>");
  EXPECT_EQ(summary.entries[1].lines, 0u);
  EXPECT_EQ(summary.entries[2].lines, 1u);
  EXPECT_EQ(workspace.files.Files(), (std::map<std::string, std::string>{{"in/t.rux", file}}));
  // An earlier program's template: read again by its layout, counted once.
  workspace.files.AddFile(kInput, EncodeBase64(Document("t", {{"t", {"a<b", "&"}}})));
  // The summary is reused from the first listing. The expected size of 1 shows that the earlier
  // entries are not kept.
  ASSERT_TRUE(ListTemplateFile(kInput, summary, message, settings));
  ASSERT_EQ(summary.entries.size(), 1u);
  EXPECT_EQ(summary.entries[0].lines, 2u);
}

// Converting what was restored gives the template back, byte for byte: one
// text file, and a folder of them.
TEST(RestoreJobTest, ConvertingWhatWasRestoredGivesTheTemplateBack) {
  Workspace workspace;
  MemoryFileSystem& files = workspace.files;
  files.AddFolder("back");
  // The file mixes CRLF, CR and LF line ends and holds markup, a control byte and "]]>". Each of
  // these has to survive the round trip.
  files.AddFile(JoinPath("in", Utf8ToText("笔记.txt")),
                "a & <b>\r\n\r\n\xE4\xB8\xAD\xE6\x96\x87\rx\ny\r\n\x01]]>\r\n");
  files.AddFolder(JoinPath("in", Utf8ToText("章节")));
  files.AddFile(JoinPath(JoinPath("in", Utf8ToText("章节")), Utf8ToText("第10章.txt")), "x\n");
  files.AddFile(JoinPath(JoinPath("in", Utf8ToText("章节")), Utf8ToText("第2章.txt")),
                "\xD6\xD0\xCE\xC4\r\n");
  JobSettings to_out;
  to_out.files = &files;
  to_out.output_folder = "out";
  // The copy keeps the same files but writes to "back", so the restored text and the second .rux
  // both land there.
  JobSettings to_back = to_out;
  to_back.output_folder = "back";
  std::string message;
  ASSERT_TRUE(ConvertTextFile(JoinPath("in", Utf8ToText("笔记.txt")), message, to_out));
  ASSERT_TRUE(ConvertTextFolder(JoinPath("in", Utf8ToText("章节")), message, to_out));
  for (const char* name : {"笔记", "章节"}) {
    SCOPED_TRACE(name);
    const std::string rux = Out(std::string(name) + ".rux");
    ASSERT_TRUE(RestoreTemplateFile(rux, message, to_back)) << message;
    // The restored path is the message after its fixed prefix.
    const std::string restored = message.substr(Utf8ToText("文件已保存：").size());
    // A path ending in ".txt" is the single file. Anything else is the folder.
    ASSERT_TRUE(restored.ends_with(".txt") ? ConvertTextFile(restored, message, to_back)
                                           : ConvertTextFolder(restored, message, to_back))
        << message;
    // The .rux written from the restored text must equal the first one, byte for byte.
    EXPECT_EQ(files.Files().at(JoinPath("back", Utf8ToText(name) + ".rux")), files.Files().at(rux));
  }
}

// On disk: a user's file of the name stays, and the temporary folder goes.
TEST(RestoreJobTest, OnDiskNothingIsReplacedAndNothingStaysBehind) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.Path("out"));
  testing_support::WriteFile(dir.Path("t.rux"), EncodeBase64(Document("笔记", {{"笔记", {"x"}}})));
  testing_support::WriteFile(dir.Path("out/笔记.txt"), "mine");
  JobSettings settings;
  // settings.files is left unset here, unlike in the memory tests.
  settings.output_folder = Utf8ToText(dir.File("out"));
  std::string message;
  // The user's file holds the plain name, so two runs write (2) and then (3).
  for (const char* written : {"笔记 (2).txt", "笔记 (3).txt"}) {
    ASSERT_TRUE(RestoreTemplateFile(Utf8ToText(dir.File("t.rux")), message, settings)) << message;
    EXPECT_EQ(message, Utf8ToText("文件已保存：" + dir.File(std::string("out/") + written)));
  }
  // Exactly these three names remain, so no temporary entry stays behind. The order is by bytes: a
  // space sorts before ".".
  EXPECT_EQ(testing_support::NamesIn(dir.Path("out")),
            (std::vector<std::string>{"笔记 (2).txt", "笔记 (3).txt", "笔记.txt"}));
  EXPECT_EQ(testing_support::ReadFile(dir.Path("out/笔记.txt")), "mine");
  EXPECT_EQ(testing_support::ReadFile(dir.Path("out/笔记 (2).txt")), "\xEF\xBB\xBFx\r\n");

  testing_support::WriteFile(dir.Path("t.rux"),
                             EncodeBase64(Document("章节", {{"一", {"1"}}, {"二", {"2"}}})));
  ASSERT_TRUE(RestoreTemplateFile(Utf8ToText(dir.File("t.rux")), message, settings)) << message;
  EXPECT_EQ(testing_support::NamesIn(dir.Path("out/章节")),
            (std::vector<std::string>{"一.txt", "二.txt"}));
  // The four names are the three files and the 章节 folder.
  EXPECT_EQ(testing_support::NamesIn(dir.Path("out")).size(), 4u);
}

}  // namespace
}  // namespace conversion
