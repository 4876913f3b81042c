// The console converter run in-process: a table of command lines with their
// exit status, printed lines and the files written, whose bytes must be those
// that the window program's jobs write for the same input.
#include "cli/converter.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion_job.h"
#include "conversion/folder_job.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using testing_support::NamesIn;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Utf8Path;
using testing_support::Utf8String;
using testing_support::WriteFile;

// Keeps every line that the converter prints, with standard output and standard error apart and
// each in the order printed, so a case can compare both lists exactly.
class RecordingPrinter : public Printer {
 public:
  void PrintOutput(std::string_view line) override { output.emplace_back(line); }
  void PrintError(std::string_view line) override { error.emplace_back(line); }
  std::vector<std::string> output = {};
  std::vector<std::string> error = {};
};

// A .rux file that a run must write into out/, and the input it comes from;
// or a restored text file, and its bytes.
struct Written {
  // The file's name in out/; the case's list of these names must match what NamesIn finds there.
  std::string name;
  // The path, with "@" and "/" still unresolved, that WindowProgramBytes converts again into
  // reference/ to get the expected bytes; cases leave it empty for a restored file.
  std::string source;
  // Whether source is a folder, so the reference uses ConvertTextFolder instead of
  // ConvertTextFile.
  bool folder = false;
  // When non-empty, the exact bytes the file must hold, used instead of a reference conversion;
  // the template cases set it for the text files they restore.
  std::string restored = {};
};

// Texts in the cases are UTF-8, "@" standing for the test's folder and "/"
// for the platform's separator.
struct Case {
  std::string name;
  std::vector<std::string> arguments = {};
  // The exit status RunConverter must return: the cases use 0 when every path succeeds, 1 when any
  // path fails and 2 for a usage error.
  int status = 0;
  std::vector<std::string> output = {};
  std::vector<std::string> error = {};
  // Every file that out/ must hold after the run; any other file found there fails the case.
  std::vector<Written> written = {};
};

class ConverterTest : public ::testing::Test {
 protected:
  // Builds the input tree for each test: files and folders with Chinese names, a folder without
  // .txt files, names that differ only in case, numbered files, and the out/ and reference/
  // folders.
  ConverterTest() {
    for (const char* folder : {"in/书", "in/空", "in/other", "in/many", "out", "reference"}) {
      fs::create_directories(dir_.Path(folder));
    }
    WriteFile(dir_.Path("in/笔记.txt"), "第一行\r\n<b>&amp;\r\n");
    WriteFile(dir_.Path("in/notes.txt"), "one\ntwo\n");
    WriteFile(dir_.Path("in/notes.md"), "one\n");
    WriteFile(dir_.Path("in/书/甲.txt"), "甲\r\n");
    WriteFile(dir_.Path("in/书/乙.txt"), "\xD2\xD2");  // 乙 in GB18030
    WriteFile(dir_.Path("in/空/readme.md"), "x");
    WriteFile(dir_.Path("in/other/笔记.txt"), "another\r\n");
    WriteFile(dir_.Path("in/other/Notes.txt"), "ONE\r\n");
    WriteFile(dir_.Path("in/über.txt"), "ü\r\n");
    WriteFile(dir_.Path("in/other/Über.txt"), "Ü\r\n");
    // 1.txt to 6.txt hold one to six copies of their own digit, for example "333" in 3.txt, so
    // each conversion differs from the others.
    for (char n = '1'; n <= '6'; ++n) {
      WriteFile(dir_.Path(std::string("in/many/") + n + ".txt"), std::string(n - '0', n));
    }
    // Templates: abc.rux of one entry, 书.rux of two; and a file that is none.
    WriteFile(dir_.Path("in/abc.txt"), "one\r\ntwo");
    // abc.rux and 书.rux are written into in/ by the program's own jobs, so the template cases read
    // templates made the way the window program makes them.
    conversion::JobSettings settings;
    settings.output_folder = Resolve("@/in");
    std::string message;
    EXPECT_TRUE(conversion::ConvertTextFile(Resolve("@/in/abc.txt"), message, settings));
    EXPECT_TRUE(conversion::ConvertTextFolder(Resolve("@/in/书"), message, settings));
    // The leading "!" lies outside the Base64 alphabet, which gives the kNotATemplate message.
    WriteFile(dir_.Path("in/bad.rux"), "!not a template");
  }

  // `utf8` with "@" and "/" resolved, as a text in the program's code page.
  std::string Resolve(std::string_view utf8) const {
    // Each "@" becomes the test folder's UTF-8 path and each "/" the platform separator; the
    // result is then converted from UTF-8 to the program's code page, the form in which arguments
    // reach the converter and lines leave it.
    std::string resolved;
    for (const char c : utf8) {
      if (c == '@') {
        resolved += dir_.Utf8();
      } else {
        resolved += c == '/' ? static_cast<char>(fs::path::preferred_separator) : c;
      }
    }
    return textops::Utf8ToText(resolved);
  }

  // Resolves each text of a case's list in turn, keeping the order, so whole argument, output and
  // error lists can be compared.
  std::vector<std::string> ResolveAll(const std::vector<std::string>& texts) const {
    std::vector<std::string> resolved;
    for (const std::string& text : texts) resolved.push_back(Resolve(text));
    return resolved;
  }

  // The bytes that the window program's job writes for `written`.
  std::string WindowProgramBytes(const Written& written) const {
    // The reference is written into reference/, never out/, so it cannot add a stray name to the
    // check on out/.
    conversion::JobSettings settings;
    settings.output_folder = Resolve("@/reference");
    std::string message;
    const bool converted =
        written.folder ? conversion::ConvertTextFolder(Resolve(written.source), message, settings)
                       : conversion::ConvertTextFile(Resolve(written.source), message, settings);
    EXPECT_TRUE(converted) << written.source;
    // The file is read back under the name the case gives, so a case whose name differs from what
    // the job writes fails here.
    return ReadFile(dir_.Path("reference/" + written.name));
  }

  // The temporary folder under which every "@" in the cases resolves.
  TempDir dir_;
};

TEST_F(ConverterTest, CommandLines) {
  const std::string kChooseTxtFile = "请选择正确的txt文件。";
  const std::string kChooseRuxFile = "请选择正确的rux文件。";
  // bad.rux begins with a byte outside Base64.
  const std::string kNotATemplate = "该rux文件不是有效的模板文件：Base64 编码有误";
  // What abc.rux restores into: UTF-8 with a byte-order mark, CR LF after each line.
  const std::string kAbcText = "\xEF\xBB\xBFone\r\ntwo\r\n";
  // The second error line after every usage error, as the last two cases show.
  const std::string kHint = "用“tabulon-forge-convert --help”查看用法。";
  const std::vector<Case> cases = {
      {.name = "a file",
       .arguments = {"-o", "@/out", "@/in/笔记.txt"},
       .output = {"@/out/笔记.rux"},
       .written = {{"笔记.rux", "@/in/笔记.txt"}}},
      {.name = "a folder",
       .arguments = {"-o", "@/out", "@/in/书"},
       .output = {"@/out/书.rux"},
       .written = {{"书.rux", "@/in/书", true}}},
      {.name = "files and a folder, one at a time",
       .arguments = {"-o", "@/out", "-j", "1", "@/in/notes.txt", "@/in/书", "@/in/笔记.txt"},
       .output = {"@/out/notes.rux", "@/out/书.rux", "@/out/笔记.rux"},
       .written = {{"notes.rux", "@/in/notes.txt"},
                   {"书.rux", "@/in/书", true},
                   {"笔记.rux", "@/in/笔记.txt"}}},
      {.name = "lines in the order of the paths with three jobs",
       .arguments = {"-j3", "-o", "@/out", "@/in/many/6.txt", "@/in/many/1.txt", "@/in/many/5.txt",
                     "@/in/many/2.txt", "@/in/many/4.txt", "@/in/many/3.txt"},
       .output = {"@/out/6.rux", "@/out/1.rux", "@/out/5.rux", "@/out/2.rux", "@/out/4.rux",
                  "@/out/3.rux"},
       .written = {{"1.rux", "@/in/many/1.txt"},
                   {"2.rux", "@/in/many/2.txt"},
                   {"3.rux", "@/in/many/3.txt"},
                   {"4.rux", "@/in/many/4.txt"},
                   {"5.rux", "@/in/many/5.txt"},
                   {"6.rux", "@/in/many/6.txt"}}},
      {.name = "-q keeps the success lines back",
       .arguments = {"-q", "-o", "@/out", "@/in/notes.txt", "@/in/书"},
       .written = {{"notes.rux", "@/in/notes.txt"}, {"书.rux", "@/in/书", true}}},
      {.name = "DIR with a trailing separator",
       .arguments = {"-o", "@/out/", "@/in/notes.txt"},
       .output = {"@/out/notes.rux"},
       .written = {{"notes.rux", "@/in/notes.txt"}}},
      {.name = "a missing path fails, the others are converted",
       .arguments = {"-o", "@/out", "@/in/none.txt", "@/in/notes.txt"},
       .status = 1,
       .output = {"@/out/notes.rux"},
       .error = {"tabulon-forge-convert: @/in/none.txt: " + kChooseTxtFile},
       .written = {{"notes.rux", "@/in/notes.txt"}}},
      {.name = "a path names exactly the file it spells, without wildcards",
       .arguments = {"-o", "@/out", "@/in/note?.txt", "@/in/*.txt"},
       .status = 1,
       .error = {"tabulon-forge-convert: @/in/note?.txt: " + kChooseTxtFile,
                 "tabulon-forge-convert: @/in/*.txt: " + kChooseTxtFile}},
      {.name = "a wrong extension",
       .arguments = {"-o", "@/out", "@/in/notes.md"},
       .status = 1,
       .error = {"tabulon-forge-convert: @/in/notes.md: " + kChooseTxtFile}},
      {.name = "a folder without text files",
       .arguments = {"-o", "@/out", "@/in/空"},
       .status = 1,
       .error = {"tabulon-forge-convert: @/in/空: 该文件夹中没有txt文件。"}},
      {.name = "an unwritable DIR",
       .arguments = {"-o", "@/in/notes.txt/out", "@/in/笔记.txt"},
       .status = 1,
       .error = {"tabulon-forge-convert: @/in/笔记.txt: 笔记.rux文件写入失败。"}},
      {.name = "a name clash: the later path fails",
       .arguments = {"-o", "@/out", "@/in/笔记.txt", "@/in/other/笔记.txt"},
       .status = 1,
       .output = {"@/out/笔记.rux"},
       .error = {"tabulon-forge-convert: @/in/other/笔记.txt: "
                 "与前面的 PATH 写同一个文件，未转换：@/out/笔记.rux"},
       .written = {{"笔记.rux", "@/in/笔记.txt"}}},
      {.name = "the same path twice",
       .arguments = {"-o", "@/out", "@/in/书", "@/in/书"},
       .status = 1,
       .output = {"@/out/书.rux"},
       .error =
           {"tabulon-forge-convert: @/in/书: 与前面的 PATH 写同一个文件，未转换：@/out/书.rux"},
       .written = {{"书.rux", "@/in/书", true}}},
#ifdef _WIN32
      // File names that differ only in case name the same file on Windows,
      // for every letter that has a case.
      {.name = "names that differ in case clash",
       .arguments = {"-o", "@/out", "@/in/notes.txt", "@/in/other/Notes.txt", "@/in/über.txt",
                     "@/in/other/Über.txt"},
       .status = 1,
       .output = {"@/out/notes.rux", "@/out/über.rux"},
       .error = {"tabulon-forge-convert: @/in/other/Notes.txt: "
                 "与前面的 PATH 写同一个文件，未转换：@/out/Notes.rux",
                 "tabulon-forge-convert: @/in/other/Über.txt: "
                 "与前面的 PATH 写同一个文件，未转换：@/out/Über.rux"},
       .written = {{"notes.rux", "@/in/notes.txt"}, {"über.rux", "@/in/über.txt"}}},
#else
      {.name = "names that differ in case do not clash",
       .arguments = {"-o", "@/out", "@/in/notes.txt", "@/in/other/Notes.txt", "@/in/über.txt",
                     "@/in/other/Über.txt"},
       .output = {"@/out/notes.rux", "@/out/Notes.rux", "@/out/über.rux", "@/out/Über.rux"},
       .written = {{"Notes.rux", "@/in/other/Notes.txt"},
                   {"notes.rux", "@/in/notes.txt"},
                   {"Über.rux", "@/in/other/Über.txt"},
                   {"über.rux", "@/in/über.txt"}}},
#endif
      // Templates restored, and listed.
      {.name = "a template restored beside conversions, side by side",
       .arguments = {"-o", "@/out", "-j", "2", "@/in/notes.txt", "@/in/abc.rux", "@/in/书"},
       .output = {"@/out/notes.rux", "@/out/abc.txt", "@/out/书.rux"},
       .written = {{"abc.txt", "", false, kAbcText},
                   {"notes.rux", "@/in/notes.txt"},
                   {"书.rux", "@/in/书", true}}},
      {.name = "a restore never overwrites, not even its own run's",
       .arguments = {"-o", "@/out", "-j", "1", "@/in/abc.rux", "@/in/abc.rux"},
       .output = {"@/out/abc.txt", "@/out/abc (2).txt"},
       .written = {{"abc (2).txt", "", false, kAbcText}, {"abc.txt", "", false, kAbcText}}},
      {.name = "a missing template, and a file that is no template",
       .arguments = {"-o", "@/out", "@/in/none.rux", "@/in/bad.rux"},
       .status = 1,
       .error = {"tabulon-forge-convert: @/in/none.rux: " + kChooseRuxFile,
                 "tabulon-forge-convert: @/in/bad.rux: " + kNotATemplate}},
      {.name = "a listing writes nothing, and -q does not keep it back",
       .arguments = {"--list", "-q", "-o", "@/out", "@/in/abc.rux", "@/in/书.rux"},
       .output = {"abc", "abc\t2", "书", "甲\t1", "乙\t1"}},
      {.name = "a listing of what is no template",
       .arguments = {"--list", "@/in/notes.txt", "@/in/bad.rux", "@/in/书", "@/in/abc.rux"},
       .status = 1,
       .output = {"abc", "abc\t2"},
       .error = {"tabulon-forge-convert: @/in/notes.txt: " + kChooseRuxFile,
                 "tabulon-forge-convert: @/in/bad.rux: " + kNotATemplate,
                 "tabulon-forge-convert: @/in/书: " + kChooseRuxFile}},
      {.name = "no argument",
       .arguments = {},
       .status = 2,
       .error = {"tabulon-forge-convert: 缺少要转换的 PATH", kHint}},
      {.name = "an unknown option converts nothing",
       .arguments = {"-o", "@/out", "--fast", "@/in/notes.txt"},
       .status = 2,
       .error = {"tabulon-forge-convert: 未知的选项：--fast", kHint}},
  };
  // out/ is emptied before each case, so files from an earlier case can neither satisfy nor spoil
  // this one's checks; in/ and reference/ carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.Path("out"));
    fs::create_directory(dir_.Path("out"));
    RecordingPrinter printer;
    // Arguments, expected lines and errors are resolved the same way, so the comparisons are
    // between bytes in the program's code page.
    EXPECT_EQ(RunConverter(ResolveAll(c.arguments), printer), c.status);
    EXPECT_EQ(printer.output, ResolveAll(c.output));
    EXPECT_EQ(printer.error, ResolveAll(c.error));
    std::vector<std::string> names;
    for (const Written& written : c.written) {
      names.push_back(written.name);
      // A restored file is compared with its fixed text; any other file is compared with a fresh
      // conversion by the window program's job.
      EXPECT_EQ(ReadFile(dir_.Path("out/" + written.name)),
                written.restored.empty() ? WindowProgramBytes(written) : written.restored)
          << written.name;
    }
    // The cases list files in any order, but NamesIn is compared as a sequence, so the names are
    // sorted first; by byte value "Notes.rux" comes before "notes.rux".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(NamesIn(dir_.Path("out")), names);  // nothing else, no temporary file
  }
}

// The system's files, except that the folder `folder` (a root) lists and opens
// the files of the folder `stand_in`: a root converted without writing into it.
class FolderStandIn final : public testing_support::ForwardingFileSystem {
 public:
  // folder is the root as the converter will see it, already resolved; stand_in is the real folder
  // whose files it shows.
  FolderStandIn(std::string folder, std::string stand_in)
      : folder_(std::move(folder)), stand_in_(std::move(stand_in)) {}

  // A path that begins with folder_ loses that prefix and is joined to stand_in_; any other path
  // goes to the wrapped file system unchanged.
  std::unique_ptr<textops::SequentialFile> OpenSequentialFile(std::string_view path) override {
    if (!path.starts_with(folder_)) return files_.OpenSequentialFile(path);
    return files_.OpenSequentialFile(textops::JoinPath(stand_in_, path.substr(folder_.size())));
  }
  // Only a listing of exactly folder_ is redirected; every other folder is listed as it is.
  std::optional<std::vector<std::string>> ListFiles(std::string_view folder) override {
    return files_.ListFiles(folder == folder_ ? stand_in_ : folder);
  }

 private:
  const std::string folder_;
  const std::string stand_in_;
};

// Makes `folder` the current folder until the object goes.
class InFolder {
 public:
  // The current folder is saved before it is changed and restored by the destructor, so every
  // later case starts from the same current folder.
  explicit InFolder(const fs::path& folder) : earlier_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(earlier_); }

 private:
  const fs::path earlier_;
};

// A folder's .rux has the name that the folder job writes, whatever path names
// the folder: the line printed and the check for two PATHs that write one
// file go by it.
TEST_F(ConverterTest, AFoldersRuxIsNamedAsTheFolderJobNamesIt) {
  // From in/书/子, ".." names in/书, which the "folder above" case relies on.
  fs::create_directory(dir_.Path("in/书/子"));
  struct FolderCase {
    std::string name;
    std::string current_folder;  // under the test's folder
    std::vector<std::string> arguments;
    std::string root = {};  // a root folder whose files are those of @/in/书
    int status = 0;
    std::vector<std::string> output;
    std::vector<std::string> error = {};
  };
  // The start of the message for a later PATH that would write the same .rux as an earlier one;
  // the cases append the clashing path to it.
  const std::string kClash = "与前面的 PATH 写同一个文件，未转换：";
  // Each case names the folder by a different relative path, yet the expected .rux always carries
  // the folder's own name.
  std::vector<FolderCase> cases = {
      {.name = "the current folder",
       .current_folder = "in/书",
       .arguments = {"-o", "@/out", "."},
       .output = {"@/out/书.rux"}},
      {.name = "the folder above",
       .current_folder = "in/书/子",
       .arguments = {"-o", "@/out", ".."},
       .output = {"@/out/书.rux"}},
      {.name = "a trailing separator",
       .current_folder = "in",
       .arguments = {"-o", "@/out", "书/"},
       .output = {"@/out/书.rux"}},
      {.name = "two paths of one folder",
       .current_folder = "in/书",
       .arguments = {"-o", "@/out", ".", "../书"},
       .status = 1,
       .output = {"@/out/书.rux"},
       .error = {"tabulon-forge-convert: ../书: " + kClash + "@/out/书.rux"}},
  };
#ifdef _WIN32
  // scripts/test-windows.sh gives wine a drive T: labelled "学习资料".
  if (GetDriveTypeW(L"T:\\") != DRIVE_NO_ROOT_DIR) {
    // Run only when drive T: exists; the expected .rux takes the drive's label, since a drive root
    // has no folder name.
    cases.push_back({.name = "a drive's root",
                     .current_folder = "in",
                     .arguments = {"-o", "@/out", "T:\\"},
                     .root = "T:\\",
                     .output = {"@/out/学习资料.rux"}});
  }
#else
  // "/" has no last name component, so the expected .rux carries a fixed name instead.
  cases.push_back({.name = "the root folder",
                   .current_folder = "in",
                   .arguments = {"-o", "@/out", "/"},
                   .root = "/",
                   .output = {"@/out/根目录.rux"}});
#endif
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_.Path("out"));
    fs::create_directory(dir_.Path("out"));
    FolderStandIn root(Resolve(c.root), Resolve("@/in/书"));
    textops::FileSystem& files =
        c.root.empty() ? textops::LocalFileSystem() : static_cast<textops::FileSystem&>(root);
    RecordingPrinter printer;
    {
      // The scope ends before the checks, so the current folder is restored as soon as the run
      // returns.
      const InFolder in_folder(dir_.Path(c.current_folder));
      EXPECT_EQ(RunConverter(ResolveAll(c.arguments), printer, {}, files), c.status);
    }
    EXPECT_EQ(printer.output, ResolveAll(c.output));
    EXPECT_EQ(printer.error, ResolveAll(c.error));
    // The one file printed, under that name, and nothing else.
    EXPECT_EQ(NamesIn(dir_.Path("out")),
              std::vector<std::string>{Utf8String(Utf8Path(c.output[0]).filename())});
  }
}

// A folder that cannot be listed, or a file that cannot be opened (as without
// read permission, which root has all the same): named, not taken for empty.
TEST_F(ConverterTest, WhatCannotBeReadIsNamedNotTakenForEmpty) {
  using testing_support::FileCall;
  // Each case makes one kind of file call fail: listing a folder, or opening a file.
  const struct {
    FileCall call;
    std::string path;
    std::string message;
  } cases[] = {
      {FileCall::kList, "@/in/书", "无法读取文件夹：@/in/书"},
      {FileCall::kOpen, "@/in/笔记.txt", "无法读取文件：@/in/笔记.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testing_support::FaultyFileSystem files(textops::LocalFileSystem());
    files.FailCall(c.call, 0);
    RecordingPrinter printer;
    // The run must return 1, print no success line, print one error naming the path, and leave
    // out/ empty, so an unreadable folder or file is reported instead of being converted as if it
    // were empty.
    EXPECT_EQ(RunConverter(ResolveAll({"-o", "@/out", c.path}), printer, {}, files), 1);
    EXPECT_TRUE(printer.output.empty());
    EXPECT_EQ(printer.error, ResolveAll({"tabulon-forge-convert: " + c.path + ": " + c.message}));
    EXPECT_TRUE(NamesIn(dir_.Path("out")).empty());
  }
}

// A stop requested before the run starts makes each path fail with the cancel message, while a
// file already in out/ keeps its name and bytes.
TEST_F(ConverterTest, AStoppedRunWritesNothingAndKeepsEarlierFiles) {
  // A file with the very name this run would write; it must survive unchanged.
  WriteFile(dir_.Path("out/notes.rux"), "earlier");
  std::stop_source stop;
  stop.request_stop();
  RecordingPrinter printer;
  EXPECT_EQ(RunConverter(ResolveAll({"-o", "@/out", "@/in/notes.txt", "@/in/书"}), printer,
                         stop.get_token()),
            1);
  EXPECT_TRUE(printer.output.empty());
  EXPECT_EQ(printer.error, ResolveAll({"tabulon-forge-convert: @/in/notes.txt: 转换已取消。",
                                       "tabulon-forge-convert: @/in/书: 转换已取消。"}));
  EXPECT_EQ(NamesIn(dir_.Path("out")), std::vector<std::string>{"notes.rux"});
  EXPECT_EQ(ReadFile(dir_.Path("out/notes.rux")), "earlier");
}

// Threads that the system will not start: the threads that did start take
// every PATH between them; when not one did, every PATH fails, saying why,
// and nothing is written.
TEST_F(ConverterTest, ThreadsThatCannotStart) {
  const std::vector<std::string> arguments = {
      "-j", "2", "-o", "@/out", "@/in/notes.txt", "@/in/书", "@/in/missing.txt"};
  const std::string missing = "tabulon-forge-convert: @/in/missing.txt: 请选择正确的txt文件。";
  // With startable 0 no thread starts; with 1 only the first start attempt succeeds, though -j
  // asks for two.
  for (const int startable : {0, 1}) {
    SCOPED_TRACE(startable);
    fs::remove_all(dir_.Path("out"));
    fs::create_directory(dir_.Path("out"));
    std::atomic<int> starts = 0;
    // Counts every start attempt; the first `startable` attempts get a running thread, the rest a
    // default std::jthread that runs nothing, which the converter must treat as a thread that did
    // not start.
    const conversion::ThreadStarter start_some = [&](std::function<void()> work) {
      return starts++ < startable ? std::jthread(std::move(work)) : std::jthread();
    };
    RecordingPrinter printer;
    EXPECT_EQ(
        RunConverter(ResolveAll(arguments), printer, {}, textops::LocalFileSystem(), start_some),
        1);
    // With no thread, both convertible paths fail with the resource message, while the missing
    // file still reports its own error.
    if (startable == 0) {
      EXPECT_TRUE(printer.output.empty());
      EXPECT_EQ(
          printer.error,
          ResolveAll({"tabulon-forge-convert: @/in/notes.txt: 系统资源不足，无法开始转换。",
                      "tabulon-forge-convert: @/in/书: 系统资源不足，无法开始转换。", missing}));
      EXPECT_TRUE(NamesIn(dir_.Path("out")).empty());
    } else {
      // With one thread of the two asked for, that thread converts both paths, and the lines keep
      // the order of the paths.
      EXPECT_EQ(printer.output, ResolveAll({"@/out/notes.rux", "@/out/书.rux"}));
      EXPECT_EQ(printer.error, ResolveAll({missing}));
    }
  }
}

TEST_F(ConverterTest, HelpAndVersionGoToStandardOutput) {
  RecordingPrinter help;
  EXPECT_EQ(RunConverter({"--help"}, help), 0);
  ASSERT_FALSE(help.output.empty());
  // The first help line is the usage line; it is compared after conversion into the program's code
  // page, as the converter prints it.
  EXPECT_EQ(help.output[0],
            textops::Utf8ToText(
                "用法：tabulon-forge-convert [-o DIR] [-j N] [-q] [--encoding ENCODING] PATH..."));
  EXPECT_TRUE(help.error.empty());

  RecordingPrinter version;
  EXPECT_EQ(RunConverter({"--version"}, version), 0);
  // TABULON_VERSION is joined to the program name as an adjacent string literal, so it must expand
  // to a string literal.
  EXPECT_EQ(version.output, std::vector<std::string>{"tabulon-forge-convert " TABULON_VERSION});
}

}  // namespace
}  // namespace cli
