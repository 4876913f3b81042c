// The handlers of the main window on the scripted fake toolkit: the window's
// edge cases as a table of scenarios, and the exact order of each handler's
// steps.
#include "ui/handlers.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_toolkit.h"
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

const std::string kSeparator(1, textops::kPathSeparator);

// The texts of the window.
constexpr char kFilePrompt[] = "请选择文件路径：";
constexpr char kFolderPrompt[] = "请选择文件夹路径：";
constexpr char kInitialNotice[] = "须知：选择文件夹路径时，不包含子文件夹。";
constexpr char kWrongFile[] = "错误: 请选择正确的txt文件。";
constexpr char kNoOperation[] = "错误: 请选择正确的操作类型。";
constexpr char kFolderToCome[] = "错误: 功能待开发。";
constexpr char kSuccess[] = "提示: 操作成功。";

// The worked example: abc.txt holding "one", CR LF, "two" gives these
// 208 characters in abc.rux.
constexpr char kAbcRux[] =
    "PD94bWwgdmVyc2lvbj0iMS4wIiBlbmNvZGluZz0iVVRGLTgiPz4NCjx0ZW1wbGF0ZSB0aXRsZT0iYWJjIj4NCjxlbnRy"
    "eSB0aXRsZT0iYWJjIj4NCjxjb250ZW50Pm9uZTwvY29udGVudD4NCjxjb250ZW50PnR3bzwvY29udGVudD4NCjwvZW50"
    "cnk+DQo8L3RlbXBsYXRlPg==";

// A window after start-up: created, initialized and shown, with a run
// directory of its own that holds a few text files.
class Window {
 public:
  Window() {
    for (const char* name : {"notes.txt", "notes.TXT", "notes.Txt", "notes", "notes.txt.bak",
                             "x.tar.txt", "笔记 一.txt", ".txt", " a. b .txt"}) {
      WriteFile(dir_.Path(name), "one\r\ntwo");
    }
    WriteFile(dir_.path() / "abc.txt", "one\r\ntwo");
    WriteFile(dir_.path() / "empty.txt", "");
    textops::SetRunDirectory(textops::Utf8ToText(dir_.Utf8()));
    fake_.CreateMainWindow(MainWindowDefinition(), BindHandlers(state_, fake_));
    InitializeWindow(state_, fake_);
    fake_.ShowMainWindow();
  }
  ~Window() { ReleaseProgramState(state_); }

  FakeToolkit& fake() { return fake_; }
  ProgramState& state() { return state_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // The run directory as UTF-8.
  std::string Dir() const { return dir_.Utf8(); }
  // The path of `name` in the run directory, as the dialog gives it.
  std::string Path(const std::string& name) const { return textops::Utf8ToText(dir_.File(name)); }

  void Pick(int index) { fake_.Deliver(UserEvent::Pick(index)); }
  // Clicks Browse; the dialog, if it opens, answers OK with `name`, or
  // cancel for nullopt.
  void Browse(std::optional<std::string> name) {
    Answer(std::move(name));
    fake_.Deliver(UserEvent::ClickBrowse());
  }
  // Queues a dialog answer for a Browse that a script will click.
  void Answer(std::optional<std::string> name) {
    fake_.AnswerFileDialog(name ? std::optional<std::string>(Path(*name)) : std::nullopt);
  }
  void Start() { fake_.Deliver(UserEvent::ClickStart()); }
  void During(std::vector<UserEvent> events) { fake_.DuringNextWait(std::move(events)); }

 private:
  TempDir dir_;
  FakeToolkit fake_;
  ProgramState state_ = CreateProgramState();
};

std::vector<std::string> Boxes(const FakeToolkit& fake) {
  std::vector<std::string> boxes;
  for (const MessageBoxShown& box : fake.message_boxes())
    boxes.push_back(box.title + ": " + box.text);
  return boxes;
}

// What a scenario leaves. "{dir}/" stands for the run directory and the
// platform's separator.
struct Expected {
  int mode;
  std::string path_box;
  std::string prompt;
  std::string notice;
  bool start_enabled;
  std::vector<std::string> boxes;
  int dialog_runs;
  std::optional<Control> focus = std::nullopt;
  std::vector<std::string> outputs = {};  // .rux files in the run directory
};

struct Scenario {
  const char* name;
  std::function<void(Window&)> act;
  Expected expected;
};

std::string Expand(std::string text, const std::string& dir) {
  for (auto at = text.find("{dir}/"); at != std::string::npos; at = text.find("{dir}/")) {
    text.replace(at, 6, dir + kSeparator);
  }
  return text;
}

TEST(HandlersTest, Scenarios) {
  const std::string notes_saved = std::string("文件已保存：") + "{dir}/notes.rux";
  // Each row is one of the window's edge cases or a row of its state tables,
  // unless said otherwise.
  const Scenario scenarios[] = {
      {"at start", [](Window&) {}, {-1, "", kFilePrompt, kInitialNotice, false, {}, 0}},
      {"browse before any pick opens no dialog and focuses the mode list",
       [](Window& w) { w.Browse(std::nullopt); },
       {-1, "", kFilePrompt, kInitialNotice, false, {kNoOperation}, 0, Control::kModeList}},
      {"folder mode",
       [](Window& w) { w.Pick(1); },
       {1, "", kFolderPrompt, kInitialNotice, false, {}, 0}},
      {"folder mode: browse opens no dialog",
       [](Window& w) {
         w.Pick(1);
         w.Browse(std::nullopt);
       },
       {1, "", kFolderPrompt, kInitialNotice, false, {kFolderToCome}, 0}},
      {"single file: an acceptable file enables Start",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
       },
       {0, "{dir}/notes.txt", kFilePrompt, kInitialNotice, true, {}, 1}},
      {"folder after an acceptable file empties the path and disables Start",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Pick(1);
       },
       {1, "", kFolderPrompt, kInitialNotice, false, {}, 1}},
      {"re-pick of the same item empties the path and disables Start",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Pick(0);
       },
       {0, "", kFilePrompt, kInitialNotice, false, {}, 1}},
      {"cancel with Start disabled",
       [](Window& w) {
         w.Pick(0);
         w.Browse(std::nullopt);
       },
       {0, "", kFilePrompt, kInitialNotice, false, {kWrongFile}, 1}},
      {"cancel with Start enabled keeps it, and Start converts the shown file",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Browse(std::nullopt);
       },
       {0, "{dir}/notes.txt", kFilePrompt, kInitialNotice, true, {kWrongFile}, 2}},
      {"cancel with Start enabled, then Start",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Browse(std::nullopt);
         w.Start();
       },
       {0,
        "{dir}/notes.txt",
        kFilePrompt,
        notes_saved,
        false,
        {kWrongFile, kSuccess},
        2,
        std::nullopt,
        {"notes.rux"}}},
      {"notes.TXT is shown and refused",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.TXT");
       },
       {0, "{dir}/notes.TXT", kFilePrompt, kInitialNotice, false, {kWrongFile}, 1}},
      {"notes.Txt is refused",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.Txt");
       },
       {0, "{dir}/notes.Txt", kFilePrompt, kInitialNotice, false, {kWrongFile}, 1}},
      {"a name without a dot is refused",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes");
       },
       {0, "{dir}/notes", kFilePrompt, kInitialNotice, false, {kWrongFile}, 1}},
      {"notes.txt.bak is refused",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt.bak");
       },
       {0, "{dir}/notes.txt.bak", kFilePrompt, kInitialNotice, false, {kWrongFile}, 1}},
      {"a refused file disables a Start that an earlier file enabled",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Browse("notes.txt.bak");
       },
       {0, "{dir}/notes.txt.bak", kFilePrompt, kInitialNotice, false, {kWrongFile}, 2}},
      {"a file that does not exist is refused",
       [](Window& w) {
         w.Pick(0);
         w.Browse("gone.txt");
       },
       {0, "{dir}/gone.txt", kFilePrompt, kInitialNotice, false, {kWrongFile}, 1}},
      {"x.tar.txt is accepted and gives x.tar.rux",
       [](Window& w) {
         w.Pick(0);
         w.Browse("x.tar.txt");
         w.Start();
       },
       {0,
        "{dir}/x.tar.txt",
        kFilePrompt,
        "文件已保存：{dir}/x.tar.rux",
        false,
        {kSuccess},
        1,
        std::nullopt,
        {"x.tar.rux"}}},
      {"a conversion shows the saved path and the success box",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Start();
       },
       {0,
        "{dir}/notes.txt",
        kFilePrompt,
        notes_saved,
        false,
        {kSuccess},
        1,
        std::nullopt,
        {"notes.rux"}}},
      {"a Chinese name with a space",
       [](Window& w) {
         w.Pick(0);
         w.Browse("笔记 一.txt");
         w.Start();
       },
       {0,
        "{dir}/笔记 一.txt",
        kFilePrompt,
        "文件已保存：{dir}/笔记 一.rux",
        false,
        {kSuccess},
        1,
        std::nullopt,
        {"笔记 一.rux"}}},
      {"a second conversion needs Browse again",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Start();
         w.Start();  // Start is disabled: the click does not reach the handler
       },
       {0,
        "{dir}/notes.txt",
        kFilePrompt,
        notes_saved,
        false,
        {kSuccess},
        1,
        std::nullopt,
        {"notes.rux"}}},
      {"Browse and OK again allow a second conversion",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Start();
         w.Browse("abc.txt");
         w.Start();
       },
       {0,
        "{dir}/abc.txt",
        kFilePrompt,
        "文件已保存：{dir}/abc.rux",
        false,
        {kSuccess, kSuccess},
        2,
        std::nullopt,
        {"abc.rux", "notes.rux"}}},
      {"the next Browse, even cancelled, restores the notice",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Start();
         w.Browse(std::nullopt);
       },
       {0,
        "{dir}/notes.txt",
        kFilePrompt,
        kInitialNotice,
        false,
        {kSuccess, kWrongFile},
        2,
        std::nullopt,
        {"notes.rux"}}},
      {"a Browse in folder mode restores the notice",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         w.Start();
         w.Pick(1);
         w.Browse(std::nullopt);
       },
       {1,
        "",
        kFolderPrompt,
        kInitialNotice,
        false,
        {kSuccess, kFolderToCome},
        1,
        std::nullopt,
        {"notes.rux"}}},
      {"a file deleted between Browse and Start gives an empty error text",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         std::filesystem::remove(w.dir() / "notes.txt");
         w.Start();
       },
       {0, "{dir}/notes.txt", kFilePrompt, kInitialNotice, false, {"错误: "}, 1}},
      {"an empty file is reported by the job",
       [](Window& w) {
         w.Pick(0);
         w.Browse("empty.txt");
         w.Start();
       },
       {0,
        "{dir}/empty.txt",
        kFilePrompt,
        kInitialNotice,
        false,
        {"错误: 该txt文件内容为空，或太少。"},
        1}},
      // Bad input: odd names, links, a folder in the place of the file.
      {"a name of only the extension gives .rux",
       [](Window& w) {
         w.Pick(0);
         w.Browse(".txt");
         w.Start();
       },
       {0,
        "{dir}/.txt",
        kFilePrompt,
        "文件已保存：{dir}/.rux",
        false,
        {kSuccess},
        1,
        std::nullopt,
        {".rux"}}},
      {"a name with dots and spaces",
       [](Window& w) {
         w.Pick(0);
         w.Browse(" a. b .txt");
         w.Start();
       },
       {0,
        "{dir}/ a. b .txt",
        kFilePrompt,
        "文件已保存：{dir}/ a. b .rux",
        false,
        {kSuccess},
        1,
        std::nullopt,
        {" a. b .rux"}}},
#ifndef _WIN32  // symbolic links need rights that a Windows user lacks
      {"a symbolic link is converted under its own name",
       [](Window& w) {
         std::filesystem::create_symlink(w.dir() / "notes.txt", w.dir() / "link.txt");
         w.Pick(0);
         w.Browse("link.txt");
         w.Start();
       },
       {0,
        "{dir}/link.txt",
        kFilePrompt,
        "文件已保存：{dir}/link.rux",
        false,
        {kSuccess},
        1,
        std::nullopt,
        {"link.rux"}}},
      {"a dangling symbolic link is refused",
       [](Window& w) {
         std::filesystem::create_symlink(w.dir() / "gone.txt", w.dir() / "dangling.txt");
         w.Pick(0);
         w.Browse("dangling.txt");
       },
       {0, "{dir}/dangling.txt", kFilePrompt, kInitialNotice, false, {kWrongFile}, 1}},
#endif
      {"a file that a folder replaced after Browse cannot be read",
       [](Window& w) {
         w.Pick(0);
         w.Browse("notes.txt");
         std::filesystem::remove(w.dir() / "notes.txt");
         std::filesystem::create_directory(w.dir() / "notes.txt");
         w.Start();
       },
       {0,
        "{dir}/notes.txt",
        kFilePrompt,
        kInitialNotice,
        false,
        {"错误: 该txt文件内容为空，或太少。"},
        1}},
      {"a pick in the mode list during Browse's wait",
       [](Window& w) {
         w.Pick(0);
         w.During({UserEvent::Pick(1)});
         w.Browse("notes.txt");
       },
       {1, "", kFolderPrompt, kInitialNotice, false, {}, 1}},
      {"a Browse click during the mode list's wait",
       [](Window& w) {
         w.Answer("notes.txt");
         w.During({UserEvent::ClickBrowse()});
         w.Pick(0);
       },
       {0, "{dir}/notes.txt", kFilePrompt, kInitialNotice, true, {}, 1}},
      {"a Start click during Browse's wait",
       [](Window& w) {
         w.Pick(0);
         w.During({UserEvent::ClickStart()});
         w.Browse("notes.txt");
       },
       {0,
        "{dir}/notes.txt",
        kFilePrompt,
        notes_saved,
        false,
        {kSuccess},
        1,
        std::nullopt,
        {"notes.rux"}}},
      {"a second Browse click during Browse's wait does not reach the handler",
       [](Window& w) {
         w.Pick(0);
         w.During({UserEvent::ClickBrowse()});
         w.Browse("notes.txt");
       },
       {0, "{dir}/notes.txt", kFilePrompt, kInitialNotice, true, {}, 1}},
      {"the window closed during a wait: the handler ends its steps",
       [](Window& w) {
         w.During({UserEvent::Close()});
         w.Pick(0);
         w.Browse(std::nullopt);  // the window is gone: no click arrives
       },
       {0, "", kFilePrompt, kInitialNotice, false, {}, 0}},
  };

  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    Window window;
    scenario.act(window);
    const FakeToolkit& fake = window.fake();
    const std::string dir = window.Dir();
    const Expected& expected = scenario.expected;
    EXPECT_EQ(window.state().mode, expected.mode);
    EXPECT_EQ(fake.Text(Control::kPathBox), Expand(expected.path_box, dir));
    EXPECT_EQ(fake.Text(Control::kPromptLabel), expected.prompt);
    EXPECT_EQ(fake.Text(Control::kNoticeLabel), Expand(expected.notice, dir));
    EXPECT_EQ(fake.Enabled(Control::kStartButton), expected.start_enabled);
    EXPECT_EQ(Boxes(fake), expected.boxes);
    EXPECT_EQ(fake.dialog_runs(), expected.dialog_runs);
    EXPECT_EQ(fake.focus(), expected.focus);
    // Every handler ends by enabling its own control again; the path box
    // stays disabled for the whole run.
    EXPECT_TRUE(fake.Enabled(Control::kBrowseButton));
    EXPECT_TRUE(fake.Enabled(Control::kModeList));
    EXPECT_FALSE(fake.Enabled(Control::kPathBox));
    std::vector<std::string> outputs;
    for (const auto& entry : std::filesystem::directory_iterator(window.dir())) {
      const std::string name = Utf8String(entry.path().filename());
      if (name.ends_with(".rux")) outputs.push_back(name);
    }
    std::sort(outputs.begin(), outputs.end());
    EXPECT_EQ(outputs, expected.outputs);
  }
}

TEST(HandlersTest, InitializeWindowSetsUpTheDialogAndLoadsThePagesThenTheCaption) {
  TempDir dir;
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  FakeToolkit fake;
  ProgramState state = CreateProgramState();
  state.mode = 7;
  state.help_page_index = 9;
  state.marquee_position = 5;
  fake.CreateMainWindow(MainWindowDefinition(), BindHandlers(state, fake));
  InitializeWindow(state, fake);
  EXPECT_EQ(state.mode, -1);
  EXPECT_EQ(state.help_page_index, 1);
  EXPECT_EQ(state.marquee_position, 0);
  EXPECT_EQ(state.help_pages.size(), 3u);
  EXPECT_EQ(state.caption_characters.size(), 24u);
  EXPECT_EQ(fake.dialog_kind(), FileDialogKind::kOpenExistingFile);
  // No text and no state of a control changes: only the dialog is set up.
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{"dialog kind open-existing", "dialog folder " + dir.Utf8()}));
  ReleaseProgramState(state);
  EXPECT_TRUE(state.help_pages.empty());
  EXPECT_TRUE(state.caption_characters.empty());
}

TEST(HandlersTest, EachHandlerTakesItsStepsInOrder) {
  Window window;
  FakeToolkit& fake = window.fake();
  const std::string dir = window.Dir() + kSeparator;

  fake.ClearLog();
  window.Pick(1);
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{"disable 组合框1", "text 编辑框1 = ", "disable 按钮2",
                                      std::string("text 透明标签1 = ") + kFolderPrompt,
                                      "wait 333 begin", "wait 333 end", "enable 组合框1"}));

  window.Pick(0);
  fake.ClearLog();
  window.Browse("notes.txt.bak");
  EXPECT_EQ(fake.log(),
            (std::vector<std::string>{
                "disable 按钮1", std::string("text 透明标签2 = ") + kInitialNotice,
                "dialog ok " + dir + "notes.txt.bak", "text 编辑框1 = " + dir + "notes.txt.bak",
                std::string("box ") + kWrongFile, "disable 按钮2", "wait 333 begin", "wait 333 end",
                "enable 按钮1"}));

  fake.ClearLog();
  window.Browse(std::nullopt);
  window.Pick(0);
  fake.ClearLog();
  window.Browse("notes.txt");
  window.Start();
  EXPECT_EQ(fake.log(), (std::vector<std::string>{
                            "disable 按钮1", std::string("text 透明标签2 = ") + kInitialNotice,
                            "dialog ok " + dir + "notes.txt", "text 编辑框1 = " + dir + "notes.txt",
                            "enable 按钮2", "wait 333 begin", "wait 333 end", "enable 按钮1",
                            "disable 按钮2", "text 透明标签2 = 文件已保存：" + dir + "notes.rux",
                            std::string("box ") + kSuccess}));
}

TEST(HandlersTest, AConversionWritesTheWorkedExample) {
  Window window;
  window.Pick(0);
  window.Browse("abc.txt");
  window.Start();
  EXPECT_EQ(ReadFile(window.dir() / "abc.rux"), kAbcRux);
}

TEST(HandlersTest, HelpClicksTurnThePagesInEveryMode) {
  Window window;
  const std::vector<std::string>& pages = window.state().help_pages;
  ASSERT_EQ(pages.size(), 3u);
  // Click k shows page ((k - 1) mod 3) + 1, byte for byte.
  for (int click = 1; click <= 7; ++click) {
    SCOPED_TRACE(click);
    if (click == 3) window.Pick(1);
    if (click == 5) window.Browse(std::nullopt);
    window.fake().Deliver(UserEvent::ReleaseHelp());
    EXPECT_EQ(window.fake().RawText(Control::kHelpLabel), pages[(click - 1) % 3]);
  }
}

TEST(HandlersTest, TicksMoveTheCaptionAlsoDuringAWait) {
  Window window;
  FakeToolkit& fake = window.fake();
  EXPECT_EQ(fake.Caption(), "Tabulon Forge By Pemwick");
  fake.Deliver(UserEvent::Tick());
  EXPECT_EQ(fake.Caption(), "tAbulon Forge By Pemwick");  // tick 1
  window.During({UserEvent::Tick(), UserEvent::Tick()});
  window.Pick(0);
  EXPECT_EQ(fake.Caption(), "tabUlon Forge By Pemwick");  // tick 3
  EXPECT_EQ(window.state().marquee_position, 3);
}

TEST(HandlersTest, ThePathBoxShowsANameOutsideGbkAsChosen) {
  Window window;
  const std::string name = "한국어 😀.txt";
  WriteFile(Utf8Path(window.Dir()) / Utf8Path(name), "one\r\ntwo");
  window.Pick(0);
  window.Browse(name);
  EXPECT_EQ(window.fake().Text(Control::kPathBox), window.Dir() + kSeparator + name);
  EXPECT_TRUE(window.fake().Enabled(Control::kStartButton));
  window.Start();
  EXPECT_EQ(Boxes(window.fake()), std::vector<std::string>{kSuccess});
  EXPECT_TRUE(std::filesystem::exists(window.dir() / Utf8Path("한국어 😀.rux")));
}

#ifndef _WIN32
TEST(HandlersTest, AFileMadeUnreadableAfterBrowseIsReportedAsEmpty) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  Window window;
  window.Pick(0);
  window.Browse("notes.txt");
  std::filesystem::permissions(window.dir() / "notes.txt", std::filesystem::perms::none);
  window.Start();
  EXPECT_EQ(Boxes(window.fake()), std::vector<std::string>{"错误: 该txt文件内容为空，或太少。"});
  EXPECT_FALSE(std::filesystem::exists(window.dir() / "notes.rux"));
}
#endif

TEST(HandlersTest, RunProgramCreatesInitializesShowsAndRunsTheLoop) {
  TempDir dir;
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  FakeToolkit fake;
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
  EXPECT_EQ(fake.Text(Control::kPromptLabel), kFolderPrompt);
  EXPECT_TRUE(fake.Text(Control::kHelpLabel).starts_with("使用说明（点击换页）：\r\n"));
}

TEST(HandlersTest, MemoryRunningOutEndsTheProgramWithAnErrorBox) {
  TempDir dir;
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  FakeToolkit fake;
  fake.RunOutOfMemoryInNextDialog();
  fake.ScriptEventLoop({UserEvent::Pick(0), UserEvent::ClickBrowse(), UserEvent::Pick(1)});
  EXPECT_EQ(RunProgram(fake), EXIT_FAILURE);
  EXPECT_EQ(Boxes(fake), std::vector<std::string>{"错误: 内存不足，程序即将退出。"});
  EXPECT_EQ(fake.log().back(), "end 1");
  EXPECT_EQ(fake.Text(Control::kPromptLabel), kFilePrompt);  // the later pick never came
}

}  // namespace
}  // namespace ui
