// The handlers of the main window on the scripted fake toolkit: the window's
// edge cases as a table of scenarios, and the exact order of each handler's
// steps.
#include "ui/handlers.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "conversion/conversion_job.h"
#include "fake_toolkit.h"
#include "support/faulty_file_system.h"
#include "support/slow_files.h"
#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "textops/paths.h"
#include "ui/program.h"

namespace ui {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Utf8Path;
using testing_support::Utf8String;
using testing_support::WriteFile;

// The platform's separator as a one-character string, so that expected paths built as Dir() +
// kSeparator + name match what the dialogs give on Windows and elsewhere.
const std::string kSeparator(1, textops::kPathSeparator);

// The texts of the window.
constexpr char kFilePrompt[] = "请选择文件路径：";
constexpr char kFolderPrompt[] = "请选择文件夹路径：";
constexpr char kInitialNotice[] = "须知：选择文件夹路径时，不包含子文件夹。";
constexpr char kWrongFile[] = "错误: 请选择正确的txt文件。";
constexpr char kWrongFolder[] = "错误: 请选择正确的文件夹。";
constexpr char kNoTxtInFolder[] = "错误: 该文件夹中没有txt文件。";
constexpr char kCannotReadFolder[] = "错误: 无法读取文件夹：";
constexpr char kCannotReadFile[] = "错误: 无法读取文件：";
constexpr char kNoOperation[] = "错误: 请选择正确的操作类型。";
constexpr char kSuccess[] = "提示: 操作成功。";
constexpr char kTemplatePrompt[] = "请选择模板文件路径：";
constexpr char kWrongTemplate[] = "错误: 请选择正确的rux文件。";
// What the restore job says of bad.rux, whose first byte is outside Base64.
constexpr char kNotATemplate[] = "错误: 该rux文件不是有效的模板文件：Base64 编码有误";
// The open-file dialog's filters, as the log shows them set.
constexpr char kTextFilter[] = "dialog filter Txt文件(*.txt)|*.txt";
// The log line expected when template mode opens the file dialog; single file mode logs
// kTextFilter there instead, and the folder dialog logs no filter at all.
constexpr char kTemplateFilter[] = "dialog filter 模板文件(*.rux)|*.rux";

// The worked example: abc.txt holding "one", CR LF, "two" gives these
// 208 characters in abc.rux.
constexpr char kAbcRux[] =
    "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4NCjx0ZW1wbGF0ZSB0aXRsZT0iYWJjIj4NCjxlbnRy"
    "eSB0aXRsZT0iYWJjIj4NCjxjb250ZW50Pm9uZTwvY29udGVudD4NCjxjb250ZW50PnR3bzwvY29udGVudD4NCjwvZW50"
    "cnk+DQo8L3RlbXBsYXRlPg==";

// A window after start-up: created, initialized and shown, with a run
// directory of its own that holds a few text files and folders.
class Window {
 public:
  // Files are written before SetRunDirectory and before the window exists, and the names are taken
  // only after the window shows, so whatever start-up writes counts as initial and only a
  // scenario's own files count as outputs.
  Window() {
    // Every file gets the same two-line text so any accepted one converts; the names cover case
    // variants of the extension, names with no extension or with another after it, leading dots
    // and spaces, non-ASCII names and files in subfolders.
    for (const char* name :
         {"notes.txt", "notes.TXT", "notes.Txt", "notes", "notes.txt.bak", "x.tar.txt",
          "笔记 一.txt", ".txt", " a. b .txt", "abc.txt", "texts/a.txt", "texts/b.txt",
          "no texts/notes.TXT", "no texts/notes.md", "abc/abc.txt"}) {
      // For a nested name this makes texts, no texts or abc; for a top-level name the parent is
      // the run directory, which already exists.
      std::filesystem::create_directories(dir_.Path(name).parent_path());
      WriteFile(dir_.Path(name), "one\r\ntwo");
    }
    // The template of abc.txt under other names, and a file that is no template.
    for (const char* name : {"sent.rux", "sent.RUX", "sent.rux.bak"})
      WriteFile(dir_.Path(name), kAbcRux);
    // The first byte is outside Base64, so the restore job rejects this file and reports
    // kNotATemplate.
    WriteFile(dir_.Path("bad.rux"), "!not a template");
    // A folder whose name ends in .txt: "no texts" is still refused as holding no txt files, so
    // the listing counts neither folders nor the upper-case notes.TXT.
    std::filesystem::create_directory(dir_.path() / "no texts/sub.txt");
    // An empty text file for the job's "too little content" error; "empty texts" below holds only
    // such a file, for the folder form of that error.
    WriteFile(dir_.path() / "empty.txt", "");
    std::filesystem::create_directory(dir_.path() / "empty texts");
    WriteFile(dir_.path() / "empty texts/empty.txt", "");
    // InitializeWindow points the dialog at the run directory (its log shows "dialog folder"), so
    // the directory must be set before the window is initialized.
    textops::SetRunDirectory(textops::Utf8ToText(dir_.Utf8()));
    // The handlers capture state_ and fake_, which are members built before this body runs, so
    // both outlive every event the fake delivers.
    fake_.CreateMainWindow(MainWindowDefinition(), BindHandlers(state_, fake_));
    InitializeWindow(state_, fake_);
    fake_.ShowMainWindow();
    // Snapshot taken after ShowMainWindow, so the expected outputs hold only names that the acts
    // create.
    initial_names_ = testing_support::NamesIn(dir_.path());
  }
  // Releasing the state empties help_pages and caption_characters, as the InitializeWindow test
  // checks.
  ~Window() { ReleaseProgramState(state_); }

  // The names in the run directory at start, sorted.
  const std::vector<std::string>& initial_names() const { return initial_names_; }

  FakeToolkit& fake() { return fake_; }
  ProgramState& state() { return state_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // The run directory as UTF-8.
  std::string Dir() const { return dir_.Utf8(); }
  // The path of `name` in the run directory, as the dialogs give it.
  std::string Path(const std::string& name) const { return textops::Utf8ToText(dir_.File(name)); }

  // Index 0 is single file, 1 folder and 2 template, as the mode each scenario expects shows.
  void Pick(int index) { fake_.Deliver(UserEvent::Pick(index)); }
  // Clicks Browse; the open-file dialog, if it opens, answers OK with
  // `name`, or cancel for nullopt.
  void Browse(std::optional<std::string> name) {
    // The answer is queued before the click because the dialog runs inside the Browse handler and
    // takes the answer at once.
    Answer(std::move(name));
    fake_.Deliver(UserEvent::ClickBrowse());
  }
  // Clicks Browse; the folder dialog answers OK with `name`, or cancel.
  void BrowseFolder(std::optional<std::string> name) {
    // A nullopt answer stands for cancel; a name becomes the full path of that entry in the run
    // directory.
    fake_.AnswerFolderDialog(name ? std::optional<std::string>(Path(*name)) : std::nullopt);
    fake_.Deliver(UserEvent::ClickBrowse());
  }
  // Queues an open-file dialog answer for a Browse that a script will click.
  void Answer(std::optional<std::string> name) {
    // Path gives the name in the program's text encoding, the form in which a real dialog returns
    // it.
    fake_.AnswerFileDialog(name ? std::optional<std::string>(Path(*name)) : std::nullopt);
  }
  void Start() { fake_.Deliver(UserEvent::ClickStart()); }
  // The fake delivers these events inside the next wait a handler enters (the "wait 333" of the
  // log), which is how nested clicks and picks are tested.
  void During(std::vector<UserEvent> events) { fake_.DuringNextWait(std::move(events)); }
  // Drops `name` of the run directory onto the window.
  void Drop(const std::string& name) { fake_.Deliver(UserEvent::Drop(Path(name))); }
  // The next folder that the program lists cannot be listed, as a folder
  // without read permission (which root lists all the same).
  void FailNextListing() {
    // Only the program's file access goes through the faulty wrapper: state_.files is pointed at
    // it, while the tests' own file calls still reach the disk.
    unlistable_.FailCall(testing_support::FileCall::kList, 0);
    state_.files = &unlistable_;
  }

 private:
  TempDir dir_;
  FakeToolkit fake_;
  // Created in its initializer, before the constructor body binds handlers to it; the destructor
  // releases it.
  ProgramState state_ = CreateProgramState();
  // Wraps the local file system and is used only after FailNextListing switches state_.files to
  // it.
  testing_support::FaultyFileSystem unlistable_{textops::LocalFileSystem()};
  std::vector<std::string> initial_names_;
};

// Each box as "title: text", so that a constant such as kWrongFile holds the title, a colon and
// the text in one string.
std::vector<std::string> Boxes(const FakeToolkit& fake) {
  std::vector<std::string> boxes;
  for (const MessageBoxShown& box : fake.message_boxes())
    boxes.push_back(box.title + ": " + box.text);
  return boxes;
}

// What a scenario leaves; a field that a row leaves out has the value of the
// window at start. "{dir}/" stands for the run directory and the platform's separator.
struct Expected {
  // -1 means no item picked, as at start; the loop also checks that the list shows the same index.
  int mode = -1;
  // Empty unless an act chose a path; the text passes through Expand before the comparison.
  std::string path_box = "";
  std::string prompt = kFilePrompt;
  std::string notice = kInitialNotice;
  // Start is disabled at start; only an accepted path enables it, and each conversion disables it
  // again.
  bool start_enabled = false;
  std::vector<std::string> boxes = {};
  // Counts of open-file dialog runs and folder dialog runs; a Browse before any pick, or after the
  // window closes, runs neither.
  int dialog_runs = 0;
  int folder_dialog_runs = 0;
  // Every pick ends with the focus on the mode list.
  std::optional<Control> focus = Control::kModeList;
  // The names in the run directory that the window did not start with.
  std::vector<std::string> outputs = {};
};

// One row: a name for the trace, the acts taken on a fresh window, and the state expected
// afterwards.
struct Scenario {
  std::string name;
  std::function<void(Window&)> act;
  Expected expected;
};

// The notice after a successful job, naming the output in the run directory, e.g.
// Saved("notes.rux").
std::string Saved(const std::string& output) { return "文件已保存：{dir}/" + output; }

// Single file: `name` is shown and refused.
Scenario RefusedFile(const std::string& name) {
  // A name refused by Browse still appears in the path box, even when no such file exists
  // (gone.txt); Start stays disabled and no output appears.
  return {.name = name + " is shown and refused",
          .act =
              [name](Window& w) {
                w.Pick(0);
                w.Browse(name);
              },
          .expected = {
              .mode = 0, .path_box = "{dir}/" + name, .boxes = {kWrongFile}, .dialog_runs = 1}};
}

// Single file: `name` is accepted and Start converts it into `output`.
Scenario ConvertedFile(const std::string& name, const std::string& output) {
  // The output replaces only the last .txt, so x.tar.txt gives x.tar.rux and .txt gives .rux; the
  // Start is the one that the accepted Browse enabled.
  return {.name = name + " gives " + output,
          .act =
              [name](Window& w) {
                w.Pick(0);
                w.Browse(name);
                w.Start();
              },
          .expected = {.mode = 0,
                       .path_box = "{dir}/" + name,
                       .notice = Saved(output),
                       .boxes = {kSuccess},
                       .dialog_runs = 1,
                       .outputs = {output}}};
}

// Replaces each "{dir}/" with the run directory and the separator; 6 is the length of "{dir}/".
// Each search restarts at the front, which works because the replacement holds no placeholder.
std::string Expand(std::string text, const std::string& dir) {
  // A template such as Saved("x") may hold the placeholder after other text, so the search looks
  // at the whole string each time.
  for (auto at = text.find("{dir}/"); at != std::string::npos; at = text.find("{dir}/")) {
    text.replace(at, 6, dir + kSeparator);
  }
  return text;
}

// Every scenario runs on a fresh Window and then checks every field of Expected, so a row need
// only state what differs from the window at start.
TEST(HandlersTest, Scenarios) {
  // Each row is one of the window's edge cases or a row of its state tables,
  // unless said otherwise.
  std::vector<Scenario> scenarios = {
      {.name = "at start", .act = [](Window&) {}, .expected = {.focus = std::nullopt}},
      {.name = "browse before any pick opens no dialog and focuses the mode list",
       .act = [](Window& w) { w.Browse(std::nullopt); },
       .expected = {.boxes = {kNoOperation}, .focus = Control::kModeList}},
      {.name = "single file: an acceptable file enables Start",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
           },
       .expected =
           {.mode = 0, .path_box = "{dir}/notes.txt", .start_enabled = true, .dialog_runs = 1}},
      {.name = "folder after an acceptable file empties the path and disables Start",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             // The pick handler empties the path box and disables Start whatever the path was, so
             // the earlier accepted file is dropped.
             w.Pick(1);
           },
       .expected = {.mode = 1, .prompt = kFolderPrompt, .dialog_runs = 1}},
      {.name = "re-pick of the same item empties the path and disables Start",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             // Picking the current item again still runs the handler's full steps, so it empties
             // the path just as a change of mode does.
             w.Pick(0);
           },
       .expected = {.mode = 0, .dialog_runs = 1}},
      {.name = "cancel with Start disabled",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse(std::nullopt);
           },
       .expected = {.mode = 0, .boxes = {kWrongFile}, .dialog_runs = 1}},
      {.name = "cancel with Start enabled keeps it, and Start converts the shown file",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             // Cancel shows kWrongFile but leaves the path box and Start as they were, so the
             // later Start converts the file accepted before.
             w.Browse(std::nullopt);
             w.Start();
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/notes.txt",
                    .notice = Saved("notes.rux"),
                    .boxes = {kWrongFile, kSuccess},
                    .dialog_runs = 2,
                    .outputs = {"notes.rux"}}},
      {.name = "a refused file disables a Start that an earlier file enabled",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             // The second Browse replaces the path box with the refused name and disables Start.
             w.Browse("notes.txt.bak");
           },
       .expected =
           {.mode = 0, .path_box = "{dir}/notes.txt.bak", .boxes = {kWrongFile}, .dialog_runs = 2}},
      {.name = "a second conversion needs Browse again",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             w.Start();
             w.Start();  // Start is disabled: the click does not reach the handler
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/notes.txt",
                    .notice = Saved("notes.rux"),
                    .boxes = {kSuccess},
                    .dialog_runs = 1,
                    .outputs = {"notes.rux"}}},
      {.name = "Browse and OK again allow a second conversion",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             w.Start();
             // Browse and OK re-enable Start; outputs are listed sorted, so abc.rux comes before
             // notes.rux.
             w.Browse("abc.txt");
             w.Start();
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/abc.txt",
                    .notice = Saved("abc.rux"),
                    .boxes = {kSuccess, kSuccess},
                    .dialog_runs = 2,
                    .outputs = {"abc.rux", "notes.rux"}}},
      {.name = "the next Browse, even cancelled, restores the notice",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             w.Start();
             // Browse first sets the notice back to kInitialNotice, before the dialog opens, so
             // even a cancel erases the "saved" notice.
             w.Browse(std::nullopt);
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/notes.txt",
                    .boxes = {kSuccess, kWrongFile},
                    .dialog_runs = 2,
                    .outputs = {"notes.rux"}}},
      {.name = "a Browse in folder mode restores the notice",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             w.Start();
             w.Pick(1);
             // The folder dialog's Browse does the same notice reset as the file dialog's.
             w.BrowseFolder(std::nullopt);
           },
       .expected = {.mode = 1,
                    .prompt = kFolderPrompt,
                    .boxes = {kSuccess, kWrongFolder},
                    .dialog_runs = 1,
                    .folder_dialog_runs = 1,
                    .outputs = {"notes.rux"}}},
      {.name = "a file deleted between Browse and Start is refused as Browse refuses it",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             // Start checks the path again and refuses it with the same box Browse would show,
             // rather than passing a missing file to the job.
             std::filesystem::remove(w.dir() / "notes.txt");
             w.Start();
           },
       .expected =
           {.mode = 0, .path_box = "{dir}/notes.txt", .boxes = {kWrongFile}, .dialog_runs = 1}},
      {.name = "an empty file is reported by the job",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("empty.txt");
             w.Start();
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/empty.txt",
                    .boxes = {"错误: 该txt文件内容为空，或太少。"},
                    .dialog_runs = 1}},
  // Bad input: links, a folder in the place of the file.
#ifndef _WIN32  // symbolic links need a right that Windows users lack
      {.name = "a symbolic link is converted under its own name",
       .act =
           [](Window& w) {
             // The output is named after the link, not its target, and the link itself counts as a
             // new name in the run directory.
             std::filesystem::create_symlink(w.dir() / "notes.txt", w.dir() / "link.txt");
             w.Pick(0);
             w.Browse("link.txt");
             w.Start();
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/link.txt",
                    .notice = Saved("link.rux"),
                    .boxes = {kSuccess},
                    .dialog_runs = 1,
                    .outputs = {"link.rux", "link.txt"}}},
      {.name = "a dangling symbolic link is refused",
       .act =
           [](Window& w) {
             // The link's target never exists, so it is refused like a missing file; the link
             // still shows up among the new names.
             std::filesystem::create_symlink(w.dir() / "gone.txt", w.dir() / "dangling.txt");
             w.Pick(0);
             w.Browse("dangling.txt");
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/dangling.txt",
                    .boxes = {kWrongFile},
                    .dialog_runs = 1,
                    .outputs = {"dangling.txt"}}},
#endif
      {.name = "a file that a folder replaced after Browse cannot be read: named, not empty",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             std::filesystem::remove(w.dir() / "notes.txt");
             // The path exists but is a folder: the job reports it cannot be read, naming the
             // path, rather than calling it empty.
             std::filesystem::create_directory(w.dir() / "notes.txt");
             w.Start();
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/notes.txt",
                    .boxes = {kCannotReadFile + std::string("{dir}/notes.txt")},
                    .dialog_runs = 1}},
      // Folder mode.
      {.name = "folder mode",
       .act = [](Window& w) { w.Pick(1); },
       .expected = {.mode = 1, .prompt = kFolderPrompt}},
      {.name = "folder mode: cancel",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder(std::nullopt);
           },
       .expected =
           {.mode = 1, .prompt = kFolderPrompt, .boxes = {kWrongFolder}, .folder_dialog_runs = 1}},
      {.name = "folder mode: a folder without txt files is shown and refused",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("no texts");
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/no texts",
                    .prompt = kFolderPrompt,
                    .boxes = {kNoTxtInFolder},
                    .folder_dialog_runs = 1}},
      {.name = "folder mode: a folder that cannot be read is shown and refused with its path",
       .act =
           [](Window& w) {
             w.Pick(1);
             // Must come before BrowseFolder, because Browse itself lists the folder to look for
             // txt files.
             w.FailNextListing();
             w.BrowseFolder("texts");
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .boxes = {kCannotReadFolder + std::string("{dir}/texts")},
                    .folder_dialog_runs = 1}},
      {.name = "folder mode: an acceptable folder enables Start, and cancel keeps it",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("texts");
             // Cancel in folder mode keeps the accepted folder and Start, as in single file mode.
             w.BrowseFolder(std::nullopt);
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .start_enabled = true,
                    .boxes = {kWrongFolder},
                    .folder_dialog_runs = 2}},
      {.name = "folder mode: a refused folder disables a Start that an earlier folder enabled",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("texts");
             w.BrowseFolder("no texts");
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/no texts",
                    .prompt = kFolderPrompt,
                    .boxes = {kNoTxtInFolder},
                    .folder_dialog_runs = 2}},
      {.name = "folder mode: an acceptable folder, then Start",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("texts");
             w.Start();
             // After a job Start stays disabled until another accepted Browse or drop.
             w.Start();  // Start is disabled: the click does not reach the handler
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .notice = Saved("texts.rux"),
                    .boxes = {kSuccess},
                    .folder_dialog_runs = 1,
                    .outputs = {"texts.rux"}}},
      {.name = "folder mode: Start converts the folder, not a file chosen before",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             w.Pick(1);
             w.BrowseFolder("texts");
             // The pick of folder mode dropped notes.txt, and the job converts the folder into
             // texts.rux beside it.
             w.Start();
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .notice = Saved("texts.rux"),
                    .boxes = {kSuccess},
                    .dialog_runs = 1,
                    .folder_dialog_runs = 1,
                    .outputs = {"texts.rux"}}},
      {.name = "folder mode: a folder of empty text files is reported by the job",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("empty texts");
             w.Start();
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/empty texts",
                    .prompt = kFolderPrompt,
                    .boxes = {"错误: 该文件夹中的txt文件内容都为空，或太少。"},
                    .folder_dialog_runs = 1}},
      {.name = "folder mode: a folder removed between Browse and Start is refused as Browse does",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("texts");
             // Start lists the folder again; a folder that is gone gets kWrongFolder, not a job
             // error.
             std::filesystem::remove_all(w.dir() / "texts");
             w.Start();
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .boxes = {kWrongFolder},
                    .folder_dialog_runs = 1}},
      {.name = "single file after an acceptable folder empties the path and disables Start",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("texts");
             w.Pick(0);
           },
       .expected = {.mode = 0, .folder_dialog_runs = 1}},
      // Events nested in waits.
      {.name = "a pick in the mode list during Browse's wait",
       .act =
           [](Window& w) {
             w.Pick(0);
             // The pick runs inside Browse's wait, after Browse set the path and enabled Start, so
             // it leaves mode 1 with an empty path and Start disabled.
             w.During({UserEvent::Pick(1)});
             w.Browse("notes.txt");
           },
       .expected = {.mode = 1, .prompt = kFolderPrompt, .dialog_runs = 1}},
      {.name = "folder mode: a pick in the mode list during Browse's wait",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.During({UserEvent::Pick(0)});
             // The nested pick of single file mode undoes what the folder Browse set, as above.
             w.BrowseFolder("texts");
           },
       .expected = {.mode = 0, .folder_dialog_runs = 1}},
      {.name = "a Browse click during the mode list's wait",
       .act =
           [](Window& w) {
             w.Answer("notes.txt");
             // The Browse click runs inside the pick's wait, after the pick set mode 0, so it
             // opens the file dialog and takes the queued answer.
             w.During({UserEvent::ClickBrowse()});
             w.Pick(0);
           },
       .expected =
           {.mode = 0, .path_box = "{dir}/notes.txt", .start_enabled = true, .dialog_runs = 1}},
      {.name = "a Start click during Browse's wait",
       .act =
           [](Window& w) {
             w.Pick(0);
             // Browse enables Start before entering its wait, so the nested Start click reaches
             // its handler and converts.
             w.During({UserEvent::ClickStart()});
             w.Browse("notes.txt");
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/notes.txt",
                    .notice = Saved("notes.rux"),
                    .boxes = {kSuccess},
                    .dialog_runs = 1,
                    .outputs = {"notes.rux"}}},
      {.name = "a second Browse click during Browse's wait does not reach the handler",
       .act =
           [](Window& w) {
             w.Pick(0);
             // Browse is disabled during its own handler, so the nested click is dropped and the
             // dialog runs only once.
             w.During({UserEvent::ClickBrowse()});
             w.Browse("notes.txt");
           },
       .expected =
           {.mode = 0, .path_box = "{dir}/notes.txt", .start_enabled = true, .dialog_runs = 1}},
      {.name = "the window closed during a wait: the handler ends its steps",
       .act =
           [](Window& w) {
             // The close arrives in the pick's wait; the pick still ends with mode 0, and the
             // Browse that follows reaches no handler, so no dialog runs.
             w.During({UserEvent::Close()});
             w.Pick(0);
             w.Browse(std::nullopt);  // the window is gone: no click arrives
           },
       .expected = {.mode = 0}},
      // A path dropped onto the window (or given at start): as Browse and OK.
      {.name = "a dropped text file selects single file and enables Start",
       .act = [](Window& w) { w.Drop("notes.txt"); },
       .expected = {.mode = 0,
                    .path_box = "{dir}/notes.txt",
                    .start_enabled = true,
                    .focus = std::nullopt}},
      {.name = "a dropped folder selects the folder mode and enables Start",
       .act = [](Window& w) { w.Drop("texts"); },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .start_enabled = true,
                    .focus = std::nullopt}},
      {.name = "a dropped file of another extension is shown and refused",
       .act = [](Window& w) { w.Drop("notes.TXT"); },
       .expected = {.mode = 0,
                    .path_box = "{dir}/notes.TXT",
                    .boxes = {kWrongFile},
                    .focus = std::nullopt}},
      {.name = "a dropped folder without txt files is shown and refused",
       .act = [](Window& w) { w.Drop("no texts"); },
       .expected = {.mode = 1,
                    .path_box = "{dir}/no texts",
                    .prompt = kFolderPrompt,
                    .boxes = {kNoTxtInFolder},
                    .focus = std::nullopt}},
      {.name = "a dropped folder that cannot be read is shown and refused with its path",
       .act =
           [](Window& w) {
             // Drop lists the folder just as Browse does, so the failure is set up before the
             // drop.
             w.FailNextListing();
             w.Drop("texts");
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .boxes = {kCannotReadFolder + std::string("{dir}/texts")},
                    .focus = std::nullopt}},
      {.name = "a dropped path that does not exist is refused and changes nothing else",
       .act = [](Window& w) { w.Drop("gone.txt"); },
       .expected = {.boxes = {kWrongFile}, .focus = std::nullopt}},
      {.name = "a dropped path with wildcards names no file, also beside files that they match",
       .act = [](Window& w) { w.Drop("note?.txt"); },
       .expected = {.boxes = {kWrongFile}, .focus = std::nullopt}},
      {.name = "a path that does not exist keeps what an earlier drop set",
       .act =
           [](Window& w) {
             // A drop that names nothing refuses with kWrongFile and leaves the mode, path and
             // Start set by the first drop.
             w.Drop("texts");
             w.Drop("gone");
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .start_enabled = true,
                    .boxes = {kWrongFile},
                    .focus = std::nullopt}},
      {.name = "a drop in folder mode switches to single file, and Start converts the file",
       .act =
           [](Window& w) {
             w.Pick(1);
             w.BrowseFolder("texts");
             // A dropped file switches to single file mode without a pick, and that Start converts
             // the file, not the folder.
             w.Drop("abc.txt");
             w.Start();
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/abc.txt",
                    .notice = Saved("abc.rux"),
                    .boxes = {kSuccess},
                    .folder_dialog_runs = 1,
                    .outputs = {"abc.rux"}}},
      {.name = "the dialog holds a dropped folder: cancel keeps it, and Start converts it",
       .act =
           [](Window& w) {
             w.Drop("texts");
             // The drop left the folder in the folder dialog, so this cancel keeps it and Start
             // converts it.
             w.BrowseFolder(std::nullopt);
             w.Start();
           },
       .expected = {.mode = 1,
                    .path_box = "{dir}/texts",
                    .prompt = kFolderPrompt,
                    .notice = Saved("texts.rux"),
                    .boxes = {kWrongFolder, kSuccess},
                    .folder_dialog_runs = 1,
                    .focus = std::nullopt,
                    .outputs = {"texts.rux"}}},
      {.name = "a drop after a conversion restores the notice",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             w.Start();
             // A drop also resets the notice, and, accepted, enables Start again.
             w.Drop("abc.txt");
           },
       .expected = {.mode = 0,
                    .path_box = "{dir}/abc.txt",
                    .start_enabled = true,
                    .boxes = {kSuccess},
                    .dialog_runs = 1,
                    .outputs = {"notes.rux"}}},
      {.name = "a drop during a wait is refused",
       .act =
           [](Window& w) {
             // Path is taken here, outside the wait, so the queued event holds the full path;
             // during the pick's wait the drop is refused, leaving folder mode with an empty path.
             w.During({UserEvent::Drop(w.Path("notes.txt"))});
             w.Pick(1);
           },
       .expected = {.mode = 1, .prompt = kFolderPrompt}},
      // Restoring a template.
      {.name = "template mode",
       .act = [](Window& w) { w.Pick(2); },
       .expected = {.mode = 2, .prompt = kTemplatePrompt}},
      {.name = "template mode: cancel",
       .act =
           [](Window& w) {
             // Template mode uses the open-file dialog, so cancel counts in dialog_runs and gives
             // kWrongTemplate.
             w.Pick(2);
             w.Browse(std::nullopt);
           },
       .expected =
           {.mode = 2, .prompt = kTemplatePrompt, .boxes = {kWrongTemplate}, .dialog_runs = 1}},
      {.name = "template mode: Start restores the template, not a text file chosen before",
       .act =
           [](Window& w) {
             w.Pick(0);
             w.Browse("notes.txt");
             w.Pick(2);
             w.Browse("sent.rux");
             // The template restores abc.txt, which already exists, so the output takes the name
             // "abc (2).txt".
             w.Start();
           },
       .expected = {.mode = 2,
                    .path_box = "{dir}/sent.rux",
                    .prompt = kTemplatePrompt,
                    .notice = Saved("abc (2).txt"),  // abc.txt is there already
                    .boxes = {kSuccess},
                    .dialog_runs = 2,
                    .outputs = {"abc (2).txt"}}},
      {.name = "template mode: a template that does not read is reported by the job",
       .act =
           [](Window& w) {
             w.Pick(2);
             w.Browse("bad.rux");
             // The template passes Browse's checks of name and existence; only the job finds that
             // its contents do not decode.
             w.Start();
           },
       .expected = {.mode = 2,
                    .path_box = "{dir}/bad.rux",
                    .prompt = kTemplatePrompt,
                    .boxes = {kNotATemplate},
                    .dialog_runs = 1}},
      {.name =
           "template mode: a template removed between Browse and Start is refused as Browse does",
       .act =
           [](Window& w) {
             w.Pick(2);
             w.Browse("sent.rux");
             std::filesystem::remove(w.dir() / "sent.rux");
             // As with files and folders, Start checks the template path again before any job
             // runs.
             w.Start();
           },
       .expected = {.mode = 2,
                    .path_box = "{dir}/sent.rux",
                    .prompt = kTemplatePrompt,
                    .boxes = {kWrongTemplate},
                    .dialog_runs = 1}},
      {.name = "single file after an acceptable template empties the path and disables Start",
       .act =
           [](Window& w) {
             w.Pick(2);
             w.Browse("sent.rux");
             // Leaving template mode empties the path as other picks do.
             w.Pick(0);
           },
       .expected = {.mode = 0, .dialog_runs = 1}},
      {.name = "a dropped template selects template mode and enables Start",
       .act = [](Window& w) { w.Drop("sent.rux"); },
       .expected = {.mode = 2,
                    .path_box = "{dir}/sent.rux",
                    .prompt = kTemplatePrompt,
                    .start_enabled = true,
                    .focus = std::nullopt}},
      {.name = "a dropped template that does not exist is refused as a template",
       .act = [](Window& w) { w.Drop("gone.rux"); },
       .expected = {.boxes = {kWrongTemplate}, .focus = std::nullopt}},
  };
  // Only a lower-case .txt ending is accepted; gone.txt is refused because it does not exist.
  for (const char* name : {"notes.TXT", "notes.Txt", "notes", "notes.txt.bak", "gone.txt"}) {
    scenarios.push_back(RefusedFile(name));
  }
  // Template mode takes a template file as single file takes a text file.
  for (const char* name : {"notes.txt", "sent.RUX", "sent.rux.bak", "gone.rux"}) {
    // The check is the same as for text files: a .rux name that exists, lower case only, and
    // nothing after the extension.
    scenarios.push_back({.name = std::string(name) + " is shown and refused as a template",
                         .act =
                             [name](Window& w) {
                               w.Pick(2);
                               w.Browse(name);
                             },
                         .expected = {.mode = 2,
                                      .path_box = "{dir}/" + std::string(name),
                                      .prompt = kTemplatePrompt,
                                      .boxes = {kWrongTemplate},
                                      .dialog_runs = 1}});
  }
  // Names with dots, spaces and non-ASCII letters; each output keeps everything but the final
  // .txt.
  for (const auto& [name, output] : {std::pair{"notes.txt", "notes.rux"},
                                     {"x.tar.txt", "x.tar.rux"},
                                     {"笔记 一.txt", "笔记 一.rux"},
                                     {".txt", ".rux"},
                                     {" a. b .txt", " a. b .rux"}}) {
    scenarios.push_back(ConvertedFile(name, output));
  }

  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    // A fresh window with a fresh run directory, so no file, mode or dialog count carries over
    // from one scenario to the next.
    Window window;
    scenario.act(window);
    const FakeToolkit& fake = window.fake();
    const std::string dir = window.Dir();
    const Expected& expected = scenario.expected;
    EXPECT_EQ(window.state().mode, expected.mode);
    // The mode kept in the program state and the item the list shows must agree after every act.
    EXPECT_EQ(window.fake().SelectedIndex(), expected.mode);  // the mode is the item shown
    EXPECT_EQ(fake.Text(Control::kPathBox), Expand(expected.path_box, dir));
    EXPECT_EQ(fake.Text(Control::kPromptLabel), expected.prompt);
    EXPECT_EQ(fake.Text(Control::kNoticeLabel), Expand(expected.notice, dir));
    EXPECT_EQ(fake.Enabled(Control::kStartButton), expected.start_enabled);
    std::vector<std::string> boxes;
    for (const std::string& box : expected.boxes) boxes.push_back(Expand(box, dir));
    // Both lists are in the order the boxes were shown.
    EXPECT_EQ(Boxes(fake), boxes);
    EXPECT_EQ(fake.dialog_runs(), expected.dialog_runs);
    EXPECT_EQ(fake.folder_dialog_runs(), expected.folder_dialog_runs);
    // nullopt means no handler set the focus; drops and the start leave it unset.
    EXPECT_EQ(fake.focus(), expected.focus);
    // Every handler ends by enabling its own control again; the path box
    // stays disabled for the whole run.
    EXPECT_TRUE(fake.Enabled(Control::kBrowseButton));
    EXPECT_TRUE(fake.Enabled(Control::kModeList));
    EXPECT_FALSE(fake.Enabled(Control::kPathBox));
    // NamesIn returns sorted names, and set_difference needs both ranges sorted; names made by the
    // acts are the outputs.
    const std::vector<std::string> names = testing_support::NamesIn(window.dir());
    std::vector<std::string> outputs;
    std::set_difference(names.begin(), names.end(), window.initial_names().begin(),
                        window.initial_names().end(), std::back_inserter(outputs));
    EXPECT_EQ(outputs, expected.outputs);
  }
}

// The state starts with values other than the initial ones so the test shows InitializeWindow
// resetting them.
TEST(HandlersTest, InitializeWindowSetsUpTheDialogAndLoadsThePagesThenTheCaption) {
  TempDir dir;
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  FakeToolkit fake;
  ProgramState state = CreateProgramState();
  // Values that differ from those InitializeWindow sets (-1, 1 and 0), so the expectations below
  // prove it overwrote them.
  state.mode = 7;
  state.help_page_index = 9;
  state.marquee_position = 5;
  fake.CreateMainWindow(MainWindowDefinition(), BindHandlers(state, fake));
  InitializeWindow(state, fake);
  EXPECT_EQ(state.mode, -1);
  EXPECT_EQ(state.help_page_index, 1);
  EXPECT_EQ(state.marquee_position, 0);
  EXPECT_EQ(state.help_pages.size(), 4u);
  // Four help pages and 24 caption characters, one for each character of the caption, which the
  // marquee steps through.
  EXPECT_EQ(state.caption_characters.size(), 24u);
  // Paths from the dialog must name existing files, the kind used for Browse in single file and
  // template modes.
  EXPECT_EQ(fake.dialog_kind(), FileDialogKind::kOpenExistingFile);
  // No text and no state of a control changes: only the dialog is set up.
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{"dialog kind open-existing", "dialog folder " + dir.Utf8()}));
  // Release empties the loaded pages and characters, leaving the state with nothing still held.
  ReleaseProgramState(state);
  EXPECT_TRUE(state.help_pages.empty());
  EXPECT_TRUE(state.caption_characters.empty());
}

// The log names controls by their window definition: 组合框1 is the mode list, 编辑框1 the path box, 按钮1
// Browse, 按钮2 Start, 透明标签1 the prompt and 透明标签2 the notice.
TEST(HandlersTest, EachHandlerTakesItsStepsInOrder) {
  Window window;
  FakeToolkit& fake = window.fake();
  const std::string dir = window.Dir() + kSeparator;

  // The window's start-up lines are cleared so each block compares only its own handler's steps.
  fake.ClearLog();
  // A pick disables the list, empties the path, disables Start and sets the prompt before its
  // wait; only then does it re-enable and focus the list.
  window.Pick(1);
  EXPECT_EQ(fake.log(), (std::vector<std::string>{
                            "disable 组合框1", "text 编辑框1 = ", "disable 按钮2",
                            std::string("text 透明标签1 = ") + kFolderPrompt, "wait 333 begin",
                            "wait 333 end", "enable 组合框1", "focus 组合框1"}));

  window.Pick(0);
  fake.ClearLog();
  // A refused file: the path is shown, then the box, then Start disabled, and Browse is re-enabled
  // only after the wait.
  window.Browse("notes.txt.bak");
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{
                "disable 按钮1", std::string("text 透明标签2 = ") + kInitialNotice, kTextFilter,
                "dialog ok " + dir + "notes.txt.bak", "text 编辑框1 = " + dir + "notes.txt.bak",
                std::string("box ") + kWrongFile, "disable 按钮2", "wait 333 begin", "wait 333 end",
                "enable 按钮1"}));

  fake.ClearLog();
  // A cancel and a re-pick return the window to a plain single file mode before the next logged
  // block.
  window.Browse(std::nullopt);
  window.Pick(0);
  fake.ClearLog();
  // An accepted file enables Start before the wait, which is why a Start click during the wait can
  // convert.
  window.Browse("notes.txt");
  // Start disables Start, the list and Browse for the job and re-enables the list and Browse after
  // it; Start stays off. The notice is set before the success box.
  window.Start();
  EXPECT_EQ(
      fake.log(),
      (std::vector<std::string>{
          "disable 按钮1", std::string("text 透明标签2 = ") + kInitialNotice, kTextFilter,
          "dialog ok " + dir + "notes.txt", "text 编辑框1 = " + dir + "notes.txt", "enable 按钮2",
          "wait 333 begin", "wait 333 end", "enable 按钮1", "disable 按钮2", "disable 组合框1",
          "disable 按钮1", "job begin", "job end", "enable 组合框1", "enable 按钮1",
          "text 透明标签2 = 文件已保存：" + dir + "notes.rux", std::string("box ") + kSuccess}));

  window.Pick(1);
  fake.ClearLog();
  // A refused folder and then an accepted one; the folder dialog logs no filter line.
  window.BrowseFolder("no texts");
  window.BrowseFolder("texts");
  window.Start();
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{"disable 按钮1",
                                      std::string("text 透明标签2 = ") + kInitialNotice,
                                      "folder dialog ok " + dir + "no texts",
                                      "text 编辑框1 = " + dir + "no texts",
                                      std::string("box ") + kNoTxtInFolder,
                                      "disable 按钮2",
                                      "wait 333 begin",
                                      "wait 333 end",
                                      "enable 按钮1",
                                      "disable 按钮1",
                                      std::string("text 透明标签2 = ") + kInitialNotice,
                                      "folder dialog ok " + dir + "texts",
                                      "text 编辑框1 = " + dir + "texts",
                                      "enable 按钮2",
                                      "wait 333 begin",
                                      "wait 333 end",
                                      "enable 按钮1",
                                      "disable 按钮2",
                                      "disable 组合框1",
                                      "disable 按钮1",
                                      "job begin",
                                      "job end",
                                      "enable 组合框1",
                                      "enable 按钮1",
                                      "text 透明标签2 = 文件已保存：" + dir + "texts.rux",
                                      std::string("box ") + kSuccess}));

  window.Pick(2);
  fake.ClearLog();
  // Template mode sets its own filter, and the restored file is named "abc (2).txt" because
  // abc.txt exists.
  window.Browse("sent.rux");
  window.Start();
  EXPECT_EQ(
      fake.log(),
      (std::vector<std::string>{
          "disable 按钮1", std::string("text 透明标签2 = ") + kInitialNotice, kTemplateFilter,
          "dialog ok " + dir + "sent.rux", "text 编辑框1 = " + dir + "sent.rux", "enable 按钮2",
          "wait 333 begin", "wait 333 end", "enable 按钮1", "disable 按钮2", "disable 组合框1",
          "disable 按钮1", "job begin", "job end", "enable 组合框1", "enable 按钮1",
          "text 透明标签2 = 文件已保存：" + dir + "abc (2).txt", std::string("box ") + kSuccess}));
}

// Conversion from a single file and from a folder holding that file yield the same bytes; the
// restore writes a byte-order mark and a CR LF after every line, the last one included.
TEST(HandlersTest, TheWorkedExampleGoesThereAndBack) {
  Window window;
  window.Pick(0);
  window.Browse("abc.txt");
  window.Start();
  EXPECT_EQ(ReadFile(window.dir() / "abc.rux"), kAbcRux);
  // Removed so that the folder conversion's abc.rux is the file read next.
  std::filesystem::remove(window.dir() / "abc.rux");
  // The folder abc holds only abc.txt: the same file.
  window.Pick(1);
  window.BrowseFolder("abc");
  window.Start();
  EXPECT_EQ(ReadFile(window.dir() / "abc.rux"), kAbcRux);
  // Restored beside abc.txt, with a byte-order mark and CR LF after each line.
  window.Pick(2);
  // The restore writes "abc (2).txt" because abc.txt still stands in the run directory.
  window.Browse("abc.rux");
  window.Start();
  EXPECT_EQ(ReadFile(window.dir() / "abc (2).txt"), "\xEF\xBB\xBFone\r\ntwo\r\n");
}

// Mode changes between clicks show that the help paging does not depend on the mode or on dialogs.
TEST(HandlersTest, HelpClicksTurnThePagesInEveryMode) {
  Window window;
  const std::vector<std::string>& pages = window.state().help_pages;
  ASSERT_EQ(pages.size(), 4u);
  // Click k shows page ((k - 1) mod 4) + 1, byte for byte.
  for (int click = 1; click <= 9; ++click) {
    SCOPED_TRACE(click);
    if (click == 3) window.Pick(1);
    // Click 5 comes after a cancelled folder dialog, so a refusal box between clicks does not
    // disturb the paging.
    if (click == 5) window.BrowseFolder(std::nullopt);
    if (click == 7) window.Pick(2);
    window.fake().Deliver(UserEvent::ReleaseHelp());
    // E.g. click 5 gives (4 mod 4) + 1 = 1, so the fifth click wraps to the first page.
    const int page = (click - 1) % 4 + 1;
    // RawText is compared so that the page text is checked exactly as stored, line breaks
    // included.
    EXPECT_EQ(window.fake().RawText(Control::kHelpLabel), pages[page - 1]);
    // The label's description names the page shown and the page count.
    EXPECT_EQ(
        window.fake().Description(Control::kHelpLabel),
        "使用说明，第 " + std::to_string(page) + " 页，共 " + std::to_string(pages.size()) + " 页");
  }
}

TEST(HandlersTest, WithLessMotionTheCaptionStandsOnItsFirstText) {
  Window window;
  FakeToolkit& fake = window.fake();
  // The caption has not moved yet, so the first tick under reduced motion has nothing to restore
  // and logs nothing.
  fake.ReduceMotion(true);
  fake.ClearLog();
  fake.Deliver(UserEvent::Tick());
  EXPECT_TRUE(fake.log().empty());  // standing there already

  // Asked for while the caption moves: it goes back to its first text, once.
  fake.ReduceMotion(false);
  fake.Deliver(UserEvent::Tick());
  fake.Deliver(UserEvent::Tick());
  // Two ticks have moved the capital letter two characters along.
  EXPECT_EQ(fake.Caption(), "taBulon Forge By Pemwick");
  fake.ReduceMotion(true);
  fake.ClearLog();
  // Of three ticks, only the first sets the caption back to its first text; the rest log nothing.
  for (int tick = 0; tick < 3; ++tick) fake.Deliver(UserEvent::Tick());
  EXPECT_EQ(fake.log(), std::vector<std::string>{"caption Tabulon Forge By Pemwick"});

  // Moving again, it starts from tick 1.
  fake.ReduceMotion(false);
  // Resetting also set the position to 0, so the next moving tick is tick 1.
  fake.Deliver(UserEvent::Tick());
  EXPECT_EQ(fake.Caption(), "tAbulon Forge By Pemwick");
}

TEST(HandlersTest, TicksMoveTheCaptionAlsoDuringAWait) {
  Window window;
  FakeToolkit& fake = window.fake();
  EXPECT_EQ(fake.Caption(), "Tabulon Forge By Pemwick");
  fake.Deliver(UserEvent::Tick());
  EXPECT_EQ(fake.Caption(), "tAbulon Forge By Pemwick");  // tick 1
  // The two ticks come inside the pick's wait and still move the caption, to tick 3 in all.
  window.During({UserEvent::Tick(), UserEvent::Tick()});
  window.Pick(0);
  EXPECT_EQ(fake.Caption(), "tabUlon Forge By Pemwick");  // tick 3
  EXPECT_EQ(window.state().marquee_position, 3);
}

TEST(HandlersTest, ThePathBoxShowsANameOutsideGbkAsChosen) {
  Window window;
  // Letters and an emoji outside GBK, to show the path box and the output name keep them as
  // chosen.
  const std::string name = "한국어 😀.txt";
  WriteFile(window.dir() / Utf8Path(name), "one\r\ntwo");
  window.Pick(0);
  window.Browse(name);
  EXPECT_EQ(window.fake().Text(Control::kPathBox), window.Dir() + kSeparator + name);
  EXPECT_TRUE(window.fake().Enabled(Control::kStartButton));
  window.Start();
  EXPECT_EQ(Boxes(window.fake()), std::vector<std::string>{kSuccess});
  EXPECT_TRUE(std::filesystem::exists(window.dir() / Utf8Path("한국어 😀.rux")));
}

#ifndef _WIN32  // a Windows file cannot lose its read permission this way
TEST(HandlersTest, AFileMadeUnreadableAfterBrowseIsNamedNotTakenForEmpty) {
  // Removing read permission does not stop root, so the test would not reach the read error.
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  Window window;
  window.Pick(0);
  window.Browse("notes.txt");
  // Done after Browse accepted the file, so only the job's read fails.
  std::filesystem::permissions(window.dir() / "notes.txt", std::filesystem::perms::none);
  window.Start();
  EXPECT_EQ(Boxes(window.fake()),
            std::vector<std::string>{kCannotReadFile + window.Dir() + kSeparator + "notes.txt"});
  // A failed read leaves no output behind.
  EXPECT_FALSE(std::filesystem::exists(window.dir() / "notes.rux"));
}
#endif

// A given path takes Browse and OK's steps, minus the dialog run, the waits and the disabling of
// Browse.
TEST(HandlersTest, AGivenPathIsTakenInTheStepsOfBrowseAndOk) {
  Window window;
  FakeToolkit& fake = window.fake();
  const std::string dir = window.Dir() + kSeparator;
  fake.ClearLog();
  window.Drop("texts");
  // A dropped folder selects item 1, sets prompt and notice, puts the path in the folder dialog
  // and in the path box, then enables Start.
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{"select 1", std::string("text 透明标签1 = ") + kFolderPrompt,
                                      std::string("text 透明标签2 = ") + kInitialNotice,
                                      "folder dialog holds " + dir + "texts",
                                      "text 编辑框1 = " + dir + "texts", "enable 按钮2"}));
  // The folder dialog keeps the dropped folder, so a later cancel leaves it chosen.
  EXPECT_EQ(fake.FolderDialogPath(), window.Path("texts"));
  fake.ClearLog();
  window.Drop("notes.txt.bak");
  // A refused file is still placed in the dialog and the path box before the box and the disabling
  // of Start.
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{"select 0", std::string("text 透明标签1 = ") + kFilePrompt,
                                      std::string("text 透明标签2 = ") + kInitialNotice,
                                      "dialog holds " + dir + "notes.txt.bak",
                                      "text 编辑框1 = " + dir + "notes.txt.bak",
                                      std::string("box ") + kWrongFile, "disable 按钮2"}));
  // The file dialog now holds the refused file's name.
  EXPECT_EQ(fake.FileDialogFileName(), window.Path("notes.txt.bak"));
}

TEST(HandlersTest, RunProgramTakesAPathGivenAtStartOnceTheWindowShows) {
  TempDir dir;
  WriteFile(dir.Path("notes.txt"), "one\r\ntwo");
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  for (const auto& [name, expected_box, start_enabled] :
       {std::tuple{"notes.txt", "", true}, {"missing.txt", kWrongFile, false}}) {
    SCOPED_TRACE(name);
    // Each row starts without notes.rux so the check of the output belongs to that row.
    std::filesystem::remove(dir.path() / "notes.rux");
    FakeToolkit fake;
    const std::string path = textops::Utf8ToText(dir.File(name));
    // The loop delivers Start only after the given path is handled.
    fake.ScriptEventLoop({UserEvent::ClickStart()});
    // Given at start, the path passes through the same steps as a drop.
    EXPECT_EQ(RunProgram(fake, path), 0);
    const std::vector<std::string>& log = fake.log();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[2], "shown");
    EXPECT_EQ(log[3], start_enabled ? "select 0" : std::string("box ") + expected_box);
    EXPECT_EQ(fake.Enabled(Control::kStartButton), false);  // Start converted, or never enabled
    EXPECT_EQ(std::filesystem::exists(dir.path() / "notes.rux"), start_enabled);
    if (!start_enabled) {
      // The program goes on as if no path had been given.
      EXPECT_EQ(fake.SelectedIndex(), -1);
      EXPECT_EQ(fake.Text(Control::kPathBox), "");
      EXPECT_EQ(Boxes(fake), std::vector<std::string>{kWrongFile});
    }
  }
}

// A folder that holds a file the job cannot read: the window tells which, and
// an earlier output stays as it was.
TEST(HandlersTest, AFolderWithAFileThatCannotBeReadIsReportedWithItsName) {
  Window window;
  WriteFile(window.dir() / "texts.rux", "earlier");
#ifdef _WIN32
  // Another program holds the file open without read sharing.
  const std::string unreadable = "b.txt";
  // Share mode 0 holds the file without read sharing, so the job's open of b.txt fails while this
  // handle lives.
  HANDLE held = CreateFileW((window.dir() / "texts" / "b.txt").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
#else
  // A name that is not UTF-8 does not survive the conversion to the
  // program's code page and back; this holds for root too.
  WriteFile(window.dir() / "texts" / "c\xFF.txt", "three");
#endif
  window.Pick(1);
  window.BrowseFolder("texts");
  window.Start();
#ifdef _WIN32
  // Closed only after Start so the failure happens within the job.
  CloseHandle(held);
  EXPECT_EQ(Boxes(window.fake()),
            std::vector<std::string>{"错误: 无法读取文件：" + window.Dir() + kSeparator + "texts" +
                                     kSeparator + unreadable});
#else
  // Only a single box, that of the read error.
  ASSERT_EQ(window.fake().message_boxes().size(), 1u);
  const MessageBoxShown& box = window.fake().message_boxes()[0];
  EXPECT_EQ(box.title, "错误");
  // Only the start of the name is compared, because the rest of the name comes back changed by the
  // code page conversion.
  EXPECT_TRUE(box.text.starts_with("无法读取文件：" + window.Dir() + "/texts/c")) << box.text;
#endif
  // A failed job leaves an existing output untouched.
  EXPECT_EQ(ReadFile(window.dir() / "texts.rux"), "earlier");
  // The notice stays at its initial text since no file was saved.
  EXPECT_EQ(window.fake().Text(Control::kNoticeLabel), kInitialNotice);
}

// 2^20 = 1,048,576 bytes.
constexpr uint64_t kMebibyte = 1 << 20;

// `mebibytes` MiB of text in lines of 64 bytes.
std::string TextOf(int mebibytes) {
  // 62 letters and CR LF make 64 bytes a line; 64 divides 2^20, so the loop ends at exactly the
  // size asked for (16,384 lines per MiB).
  std::string line(62, 'x');
  line += "\r\n";
  std::string text;
  // Reserved up front so the appends do not reallocate.
  text.reserve(mebibytes * kMebibyte);
  while (text.size() < mebibytes * kMebibyte) text += line;
  return text;
}

// A conversion of 4 MiB whose reading the test holds back, in both modes: the
// file big.txt, or the folder big that holds two files of 2 MiB.
struct LongJob {
  std::string name;
  int mode;
  // The name passed to Browse or BrowseFolder, in the run directory.
  std::string chosen;
};

// Both jobs read 4 MiB, so the same read amounts give the same percentages in each mode.
const LongJob kLongJobs[] = {
    {.name = "single file", .mode = 0, .chosen = "big.txt"},
    {.name = "folder", .mode = 1, .chosen = "big"},
};

// A window whose conversions read through `files`, with `job` chosen and
// Start enabled.
void ChooseLongJob(Window& window, testing_support::SlowFiles& files, const LongJob& job) {
  // Set before Start so every read of the job goes through the SlowFiles that the test releases
  // step by step.
  window.state().files = &files;
  WriteFile(window.dir() / "big.txt", TextOf(4));
  std::filesystem::create_directory(window.dir() / "big");
  WriteFile(window.dir() / "big" / "1.txt", TextOf(2));
  WriteFile(window.dir() / "big" / "2.txt", TextOf(2));
  window.Pick(job.mode);
  if (job.mode == 0) {
    // Browse in single file mode and BrowseFolder in folder mode; both must accept.
    window.Browse(job.chosen);
  } else {
    window.BrowseFolder(job.chosen);
  }
  // A fatal failure here ends only this helper; the caller's test goes on.
  ASSERT_TRUE(window.fake().Enabled(Control::kStartButton));
}

// The texts that the notice label was given, in order, from the log.
std::vector<std::string> NoticeTexts(const FakeToolkit& fake) {
  // The log line that setting the notice label's text writes.
  const std::string prefix = "text 透明标签2 = ";
  std::vector<std::string> texts;
  for (const std::string& line : fake.log()) {
    if (line.starts_with(prefix)) texts.push_back(line.substr(prefix.size()));
  }
  return texts;
}

// The percentage of a progress notice that begins with `word`; -1 for
// another notice.
int PercentShown(const std::string& notice, const std::string& word) {
  // E.g. "正在还原：37%" with word "正在还原：" gives 37; a "saved" notice gives -1.
  if (!notice.starts_with(word) || !notice.ends_with("%")) return -1;
  // The characters between the word and the final percent sign.
  const std::string digits = notice.substr(word.size(), notice.size() - word.size() - 1);
  // Non-digits or nothing at all give -1, so stoi only sees digits.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

TEST(HandlersTest, ALongConversionShowsItsProgressWhileTheWindowStaysAlive) {
  for (const LongJob& job : kLongJobs) {
    SCOPED_TRACE(job.name);
    Window window;
    testing_support::SlowFiles files;
    ChooseLongJob(window, files, job);
    FakeToolkit& fake = window.fake();
    // The window during the job, once the user has tried every control.
    bool busy = false;
    // Captured mid-job by the second Meanwhile; they start with the values the test expects not to
    // see.
    bool any_enabled = true;
    std::string caption;
    // Delivered in order while the job runs: reads are let through to 2 MiB and 3 MiB, with a
    // progress update after each.
    fake.DuringNextJob({
        UserEvent::Meanwhile([&] { EXPECT_TRUE(files.ReadUpTo(2 * kMebibyte)); }),
        UserEvent::ProgressDue(),
        UserEvent::Tick(),
        UserEvent::ReleaseHelp(),
        // Refused: a dialog would open without an answer, a pick would change the mode.
        UserEvent::ClickBrowse(),
        UserEvent::Pick(1 - job.mode),
        UserEvent::ClickStart(),
        UserEvent::Meanwhile([&] {
          // Sampled once the refused clicks have arrived, so they show the window while the job
          // still runs.
          busy = fake.busy();
          any_enabled = fake.Enabled(Control::kModeList) || fake.Enabled(Control::kBrowseButton) ||
                        fake.Enabled(Control::kStartButton);
          caption = fake.Caption();
          EXPECT_TRUE(files.ReadUpTo(3 * kMebibyte));
        }),
        UserEvent::ProgressDue(),
        UserEvent::Meanwhile([&] { files.LetAll(); }),
    });
    fake.ClearLog();
    // Start returns only after the job ends.
    window.Start();

    // Bytes read over twice the input's size. The first file's text is
    // UTF-8: after its first MiB it is read once, each byte counting twice.
    // So 2 MiB read count 2 MiB of 8, 3 MiB count 4.
    EXPECT_EQ(NoticeTexts(fake),
              (std::vector<std::string>{"正在转换：25%", "正在转换：50%",
                                        "文件已保存：" + window.Dir() + kSeparator + "big.rux"}));
    EXPECT_TRUE(busy);
    EXPECT_FALSE(any_enabled);
    // The tick during the job moved the caption one step.
    EXPECT_EQ(caption, "tAbulon Forge By Pemwick");
    // The help click during the job showed page 1, so help clicks and ticks are handled while
    // other controls are refused.
    EXPECT_EQ(fake.RawText(Control::kHelpLabel), window.state().help_pages[0]);
    // Afterwards as after any conversion.
    EXPECT_FALSE(fake.busy());
    // The pick during the job changed neither the mode nor the selected item.
    EXPECT_EQ(window.state().mode, job.mode);
    EXPECT_EQ(Boxes(fake), std::vector<std::string>{kSuccess});
    // Only the Browse before Start ran a dialog; the Browse clicked during the job ran none.
    EXPECT_EQ(fake.dialog_runs() + fake.folder_dialog_runs(), 1);
    EXPECT_TRUE(fake.Enabled(Control::kModeList));
    EXPECT_TRUE(fake.Enabled(Control::kBrowseButton));
    EXPECT_FALSE(fake.Enabled(Control::kStartButton));
    EXPECT_TRUE(std::filesystem::exists(window.dir() / "big.rux"));
  }
}

TEST(HandlersTest, ClosingTheWindowDuringAConversionStopsItAndLosesNothing) {
  for (const LongJob& job : kLongJobs) {
    SCOPED_TRACE(job.name);
    Window window;
    testing_support::SlowFiles files;
    ChooseLongJob(window, files, job);
    // An earlier output, which a stopped job must leave as it was.
    WriteFile(window.dir() / "big.rux", "earlier");
    // Taken after big.rux exists, so a leftover temporary file would show as an extra name.
    const std::vector<std::string> entries = testing_support::NamesIn(window.dir());
    FakeToolkit& fake = window.fake();
    // The close comes after the first progress update, mid-read.
    fake.DuringNextJob({
        UserEvent::Meanwhile([&] { EXPECT_TRUE(files.ReadUpTo(kMebibyte)); }),
        UserEvent::ProgressDue(),
        UserEvent::Close(),
        // Were the job not asked to stop, it would now read to the end.
        UserEvent::Meanwhile([&] { files.LetAll(); }),
    });
    window.Start();

    // The close reached the window, and the job no longer runs.
    EXPECT_TRUE(fake.closed());
    EXPECT_FALSE(fake.busy());
    EXPECT_EQ(ReadFile(window.dir() / "big.rux"), "earlier");
    EXPECT_EQ(testing_support::NamesIn(window.dir()), entries);  // no temporary file
    // A real window, closed, shows no box.
    EXPECT_EQ(Boxes(fake), std::vector<std::string>{"错误: 转换已取消。"});
    EXPECT_EQ(fake.Text(Control::kNoticeLabel), kInitialNotice);
  }
}

TEST(HandlersTest, ARestoreShowsItsProgressAndAClosedWindowStopsIt) {
  Window window;
  WriteFile(window.dir() / "big.txt", TextOf(4));
  std::string message;
  // The template is made by the conversion code directly, so no window handler ran and reads are
  // not yet slowed.
  ASSERT_TRUE(conversion::ConvertTextFile(window.Path("big.txt"), message));
  // Removed so the restore can write big.txt under its own name.
  std::filesystem::remove(window.dir() / "big.txt");
  testing_support::SlowFiles files;
  // Set after the conversion, so only the restore's reads are held back.
  window.state().files = &files;
  FakeToolkit& fake = window.fake();
  window.Pick(2);
  window.Browse("big.rux");
  bool any_enabled = true;
  fake.DuringNextJob({
      UserEvent::Meanwhile([&] { EXPECT_TRUE(files.ReadUpTo(kMebibyte)); }),
      UserEvent::ProgressDue(),
      UserEvent::Meanwhile([&] {
        any_enabled = fake.Enabled(Control::kModeList) || fake.Enabled(Control::kBrowseButton) ||
                      fake.Enabled(Control::kStartButton);
        EXPECT_TRUE(files.ReadUpTo(4 * kMebibyte));
      }),
      UserEvent::ProgressDue(),
      UserEvent::Meanwhile([&] { files.LetAll(); }),
  });
  fake.ClearLog();
  window.Start();
  const std::vector<std::string> notices = NoticeTexts(fake);
  ASSERT_EQ(notices.size(), 3u);
  // The template file is about 5.6 MiB: some of it read, then more, but not all.
  const int first = PercentShown(notices[0], "正在还原：");
  const int second = PercentShown(notices[1], "正在还原：");
  EXPECT_LT(0, first) << notices[0];
  EXPECT_LT(first, second) << notices[1];
  EXPECT_LT(second, 100) << notices[1];
  // The third notice names the restored big.txt.
  EXPECT_EQ(notices[2], "文件已保存：" + window.Dir() + kSeparator + "big.txt");
  EXPECT_FALSE(any_enabled);
  EXPECT_EQ(Boxes(fake), std::vector<std::string>{kSuccess});

  // Removed again so a restore that wrote anything would show as a new name.
  std::filesystem::remove(window.dir() / "big.txt");
  const std::vector<std::string> entries = testing_support::NamesIn(window.dir());
  // Mode 2 is still selected after the job, so Browse takes a template again.
  window.Browse("big.rux");
  fake.DuringNextJob({
      UserEvent::Meanwhile([&] { EXPECT_TRUE(files.ReadUpTo(kMebibyte)); }),
      UserEvent::Close(),
      // Were the job not asked to stop, it would now read to the end.
      UserEvent::Meanwhile([&] { files.LetAll(); }),
  });
  window.Start();
  EXPECT_TRUE(fake.closed());
  // The cancelled restore left neither an output nor a temporary file.
  EXPECT_EQ(testing_support::NamesIn(window.dir()), entries);  // nothing restored, nothing left
}

TEST(HandlersTest, MemoryRunningOutDuringAConversionEndsTheProgramWithAnErrorBox) {
  Window window;
  testing_support::SlowFiles files;
  ChooseLongJob(window, files, kLongJobs[0]);
  const std::vector<std::string> entries = testing_support::NamesIn(window.dir());
  // The next read of the job fails as if memory ran out.
  files.RunOutOfMemoryInNextRead();
  window.fake().DuringNextJob({UserEvent::Meanwhile([&] { files.LetAll(); })});
  window.Start();
  EXPECT_EQ(Boxes(window.fake()), std::vector<std::string>{"错误: 内存不足，程序即将退出。"});
  // The program ends with code 1 right after the box.
  EXPECT_EQ(window.fake().log().back(), "end 1");
  // No output or partial file remains.
  EXPECT_EQ(testing_support::NamesIn(window.dir()), entries);
}

TEST(HandlersTest, AJobThreadThatCannotStartFailsThatJobAndTheWindowGoesOn) {
  Window window;
  testing_support::SlowFiles files;
  ChooseLongJob(window, files, kLongJobs[0]);
  const std::vector<std::string> entries = testing_support::NamesIn(window.dir());
  // The job's thread fails to start, so no job runs.
  window.fake().FailToStartNextJob();
  window.Start();
  EXPECT_EQ(Boxes(window.fake()), std::vector<std::string>{"错误: 系统资源不足，无法开始转换。"});
  // The window goes on: the program did not end with code 1.
  EXPECT_NE(window.fake().log().back(), "end 1");
  EXPECT_TRUE(window.fake().Enabled(Control::kModeList));
  EXPECT_TRUE(window.fake().Enabled(Control::kBrowseButton));
  EXPECT_EQ(testing_support::NamesIn(window.dir()), entries);
}

TEST(HandlersTest, RunProgramCreatesInitializesShowsAndRunsTheLoop) {
  TempDir dir;
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  FakeToolkit fake;
  // The tick after Close is never delivered, so the caption ends at tick 1.
  fake.ScriptEventLoop({UserEvent::Tick(), UserEvent::ReleaseHelp(), UserEvent::Pick(1),
                        UserEvent::Close(), UserEvent::Tick()});
  EXPECT_EQ(RunProgram(fake), 0);
  EXPECT_TRUE(fake.created());
  EXPECT_TRUE(fake.shown());
  EXPECT_TRUE(fake.closed());
  const std::vector<std::string>& log = fake.log();
  ASSERT_GE(log.size(), 3u);
  // InitializeWindow runs before the window is shown.
  EXPECT_EQ(log[0], "dialog kind open-existing");
  EXPECT_EQ(log[2], "shown");
  EXPECT_EQ(fake.Caption(), "tAbulon Forge By Pemwick");  // no tick after the close
  // The pick of folder mode was handled before the close.
  EXPECT_EQ(fake.Text(Control::kPromptLabel), kFolderPrompt);
  // The help label shows the first page, whose text begins with this heading.
  EXPECT_TRUE(fake.Text(Control::kHelpLabel).starts_with("使用说明（点击换页）：\r\n"));
}

TEST(HandlersTest, MemoryRunningOutEndsTheProgramWithAnErrorBox) {
  TempDir dir;
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  FakeToolkit fake;
  fake.RunOutOfMemoryInNextDialog();
  // The dialog of the Browse click runs out of memory, so the later pick is never handled.
  fake.ScriptEventLoop({UserEvent::Pick(0), UserEvent::ClickBrowse(), UserEvent::Pick(1)});
  // The memory failure ends the program with EXIT_FAILURE rather than 0.
  EXPECT_EQ(RunProgram(fake), EXIT_FAILURE);
  EXPECT_EQ(Boxes(fake), std::vector<std::string>{"错误: 内存不足，程序即将退出。"});
  EXPECT_EQ(fake.log().back(), "end 1");
  EXPECT_EQ(fake.Text(Control::kPromptLabel), kFilePrompt);  // the later pick never came
}

}  // namespace
}  // namespace ui
