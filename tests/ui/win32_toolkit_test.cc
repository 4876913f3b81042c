// The Win32 backend under wine: the window and its controls as the definition
// gives them (at 96 DPI, to the pixel), their texts, colours and states, the
// events, the waits, and the modal boxes and dialogs, which a helper thread
// answers as a user would.
#include "ui/win32_toolkit.h"

#include <gtest/gtest.h>
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/slow_files.h"
#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "ui/handlers.h"
#include "ui/help_pages.h"
#include "ui/program.h"
#include "ui/window_definition.h"

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

std::wstring Wide(std::string_view utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                                      static_cast<int>(utf8.size()), wide.data(),
                                                      static_cast<int>(wide.size()))));
  return wide;
}

std::string WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  std::string utf8(text.size() * 4, '\0');
  utf8.resize(static_cast<size_t>(
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

std::wstring ClassName(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// A control's place in the client area of its parent.
RECT PlaceOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Calls `act` with the first window of this process whose class is a dialog
// box's and whose owner is `owner`, once it appears (within 10 s); then
// `act` answers it. Runs on its own thread while the test's thread sits in
// the modal loop.
class DialogAnswerer {
 public:
  DialogAnswerer(HWND owner, std::function<void(HWND)> act)
      : thread_([owner, act = std::move(act), this] {
          const auto end = Clock::now() + std::chrono::seconds(10);
          while (Clock::now() < end) {
            if (HWND dialog = FindDialog(owner)) {
              found_ = true;
              act(dialog);
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }) {}
  ~DialogAnswerer() { thread_.join(); }
  bool found() const { return found_; }

 private:
  static HWND FindDialog(HWND owner) {
    struct Search {
      HWND owner;
      HWND found;
    } search{owner, nullptr};
    EnumThreadWindows(
        GetWindowThreadProcessId(owner, nullptr),
        [](HWND window, LPARAM data) -> BOOL {
          auto* search = reinterpret_cast<Search*>(data);
          if (ClassName(window) == L"#32770" && GetWindow(window, GW_OWNER) == search->owner &&
              IsWindowVisible(window)) {
            search->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  std::atomic<bool> found_ = false;
  std::thread thread_;
};

class Win32ToolkitTest : public ::testing::Test {
 protected:
  Win32ToolkitTest() : toolkit_(GetModuleHandleW(nullptr)) {
    // The window of the test before, destroyed at its end, asked for the end
    // of the event loop; that would end this test's first modal loop at once.
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    WindowEvents events{
        .item_picked = [this] { ++picks_; },
        .browse_clicked =
            [this] {
              if (on_browse_) on_browse_();
            },
        .start_clicked = [this] { ++starts_; },
        .help_released = [this] { ++help_releases_; },
        .timer_ticked = [this] { ++ticks_; },
        .path_dropped = [this](const std::string& path) { dropped_.push_back(path); },
    };
    toolkit_.CreateMainWindow(definition_, std::move(events));
  }

  HWND Control(ui::Control control) const { return toolkit_.control(control); }
  const ControlDefinition& Row(ui::Control control) const {
    return DefinitionOf(definition_, control);
  }
  static std::string Text(std::string_view utf8) { return textops::Utf8ToText(utf8); }

  // Processes events until `done` holds, for at most 2 s: on a busy machine
  // wine may take longer than a short wait to deliver a posted message.
  void ProcessEventsUntil(const std::function<bool()>& done) {
    for (int waited = 0; !done() && waited < 2000; waited += 10) toolkit_.WaitProcessingEvents(10);
  }

  const WindowDefinition& definition_ = MainWindowDefinition();
  Win32Toolkit toolkit_;
  int picks_ = 0;
  int starts_ = 0;
  int help_releases_ = 0;
  int ticks_ = 0;
  std::vector<std::string> dropped_;  // in the program's code page
  std::function<void()> on_browse_;
};

TEST_F(Win32ToolkitTest, TheWindowIsFixedCentredAndOfTheDefinedSize) {
  HWND window = toolkit_.window();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(toolkit_.dpi(), 96) << "the test expects a screen of 96 DPI";
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_FALSE(style & WS_CLIPCHILDREN);  // the labels show the background
  EXPECT_FALSE(IsWindowVisible(window));  // hidden until shown
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, 360);
  EXPECT_EQ(rect.bottom - rect.top, 240);
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - 360) / 2);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - 240) / 2);
  EXPECT_EQ(WindowText(window), "Tabulon Forge By Pemwick");
  toolkit_.ShowMainWindow();
  EXPECT_TRUE(IsWindowVisible(window));
}

// The whole definition scaled by the screen's DPI over 96. The suite runs at
// 96 DPI, where that is the definition to the pixel;
// tests/ui/windows_dpi_test.sh runs this test again with the screen at 144
// DPI, and names that in TABULON_SCREEN_DPI.
TEST_F(Win32ToolkitTest, TheWindowScalesByTheScreensDpi) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (const char* expected = std::getenv("TABULON_SCREEN_DPI")) {
    ASSERT_EQ(dpi, std::atoi(expected)) << "the screen's DPI was not set";
  }
  ASSERT_EQ(toolkit_.dpi(), dpi);
  const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };

  HWND window = toolkit_.window();
  RECT rect;
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.right - rect.left, scaled(definition_.width));
  EXPECT_EQ(rect.bottom - rect.top, scaled(definition_.height));
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - scaled(definition_.width)) / 2);
  // The client area: the window less the frame and caption at this DPI.
  RECT frame{};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE, 0);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, scaled(definition_.width) - (frame.right - frame.left));
  EXPECT_EQ(client.bottom, scaled(definition_.height) - (frame.bottom - frame.top));
  for (const ControlDefinition& row : definition_.controls) {
    SCOPED_TRACE(std::string(row.name));
    const RECT place = PlaceOf(Control(row.control));
    EXPECT_EQ(place.left, scaled(row.left));
    EXPECT_EQ(place.top, scaled(row.top));
    EXPECT_EQ(place.right - place.left, scaled(row.width));
    if (row.kind != ControlKind::kDropDownList) {
      EXPECT_EQ(place.bottom - place.top, scaled(row.height));
    }
  }

  // The message font at this DPI, and the opened list within the scaled reach.
  LOGFONTW used{};
  GetObjectW(
      reinterpret_cast<HFONT>(SendMessageW(Control(ui::Control::kModeList), WM_GETFONT, 0, 0)),
      sizeof(used), &used);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  EXPECT_STREQ(used.lfFaceName, metrics.lfMessageFont.lfFaceName);
  EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);
  toolkit_.ShowMainWindow();
  HWND list = Control(ui::Control::kModeList);
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(list, &info));
  RECT box, opened;
  GetWindowRect(list, &box);
  GetWindowRect(info.hwndList, &opened);
  EXPECT_LE(opened.bottom - box.top, scaled(definition_.drop_down_height));
  SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
}

// Every help page shows whole in the help label, measured in the label's own
// font as the label wraps it, at the screen's DPI; tests/ui/windows_dpi_test.sh
// runs this test at 144 DPI too.
TEST_F(Win32ToolkitTest, EveryHelpPageFitsTheHelpLabelWhole) {
  HWND label = Control(ui::Control::kHelpLabel);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW used{};
  GetObjectW(font, sizeof(used), &used);
  EXPECT_GE(std::abs(used.lfHeight), MulDiv(9, toolkit_.dpi(), 96));
  RECT client;
  GetClientRect(label, &client);
  HDC dc = GetDC(label);
  const HGDIOBJ previous = SelectObject(dc, font);
  std::vector<std::string> pages;
  LoadHelpPages(pages);
  for (size_t page = 0; page < pages.size(); ++page) {
    SCOPED_TRACE(page + 1);
    toolkit_.SetText(ui::Control::kHelpLabel, pages[page]);
    const std::wstring text = Wide(WindowText(label));
    RECT wrapped{0, 0, client.right, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &wrapped,
              DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    EXPECT_LE(wrapped.bottom, client.bottom);
  }
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  // The other controls keep the message font.
  EXPECT_EQ(SendMessageW(Control(ui::Control::kNoticeLabel), WM_GETFONT, 0, 0),
            SendMessageW(Control(ui::Control::kModeList), WM_GETFONT, 0, 0));
}

TEST_F(Win32ToolkitTest, ThePromptShowsWhole) {
  HWND label = Control(ui::Control::kPromptLabel);
  HDC dc = GetDC(label);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  for (const char* prompt : {"请选择文件夹路径：", "请选择文件路径：", "请选择模板文件路径："}) {
    SCOPED_TRACE(prompt);
    toolkit_.SetText(ui::Control::kPromptLabel, Text(prompt));
    const std::wstring text = Wide(prompt);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const RECT place = PlaceOf(label);
    EXPECT_LE(size.cx, place.right - place.left);
    EXPECT_GE(place.right - place.left, Row(ui::Control::kPromptLabel).width);
    EXPECT_LE(place.right, PlaceOf(Control(ui::Control::kBrowseButton)).left);
  }
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
}

TEST_F(Win32ToolkitTest, ControlsFollowTheDefinition) {
  struct Expected {
    ui::Control control;
    const wchar_t* window_class;
    LONG style;      // bits that must be set
    LONG not_style;  // bits that must not be
  };
  const Expected rows[] = {
      {ui::Control::kModeList, L"ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, CBS_SORT},
      {ui::Control::kPromptLabel, L"Static", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, SS_NOTIFY},
      {ui::Control::kBrowseButton, L"Button", WS_TABSTOP | BS_CENTER | BS_VCENTER,
       BS_DEFPUSHBUTTON},
      {ui::Control::kStartButton, L"Button", WS_TABSTOP | BS_CENTER | BS_VCENTER, BS_DEFPUSHBUTTON},
      {ui::Control::kPathBox, L"Edit", ES_READONLY | ES_AUTOHSCROLL, ES_MULTILINE},
      {ui::Control::kNoticeLabel, L"Static", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE, SS_NOTIFY},
      {ui::Control::kHelpLabel, L"Static", SS_LEFT, SS_NOTIFY | SS_CENTERIMAGE},
  };
  const HFONT font =
      reinterpret_cast<HFONT>(SendMessageW(Control(ui::Control::kModeList), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  LOGFONTW used{};
  GetObjectW(font, sizeof(used), &used);
  EXPECT_STREQ(used.lfFaceName, metrics.lfMessageFont.lfFaceName);
  EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);

  for (const Expected& expected : rows) {
    const ControlDefinition& row = Row(expected.control);
    SCOPED_TRACE(std::string(row.name));
    HWND control = Control(expected.control);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassName(control), expected.window_class);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    EXPECT_EQ(style & expected.style, expected.style);
    EXPECT_EQ(style & expected.not_style, 0);
    EXPECT_EQ(WindowText(control), row.text);
    EXPECT_EQ(IsWindowEnabled(control) != 0, row.enabled);
    if (expected.control != ui::Control::kHelpLabel) {  // its font fits the help pages
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), font);
    }
    const RECT place = PlaceOf(control);
    EXPECT_EQ(place.left, row.left);
    EXPECT_EQ(place.top, row.top);
    EXPECT_EQ(place.right - place.left, row.width);
    if (row.kind == ControlKind::kDropDownList) {
      // The closed box takes the height that its font needs.
      EXPECT_NEAR(place.bottom - place.top, row.height, 4);
    } else {
      EXPECT_EQ(place.bottom - place.top, row.height);
    }
  }
  EXPECT_TRUE(GetWindowLongW(Control(ui::Control::kPathBox), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(Win32ToolkitTest, TheModeListHoldsItsItemsUnselectedAndOpensWithin160Pixels) {
  HWND list = Control(ui::Control::kModeList);
  ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
  wchar_t item[16] = {};
  SendMessageW(list, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(std::wstring(item), Wide("单文件"));
  SendMessageW(list, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(std::wstring(item), Wide("文件夹"));
  SendMessageW(list, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(item));
  EXPECT_EQ(std::wstring(item), Wide("模板还原"));
  EXPECT_EQ(toolkit_.SelectedIndex(), -1);
  EXPECT_EQ(toolkit_.ItemValue(0), 0);
  EXPECT_EQ(toolkit_.ItemValue(1), 1);
  EXPECT_EQ(toolkit_.ItemValue(2), 2);
  EXPECT_EQ(toolkit_.ItemValue(3), -1);
  EXPECT_EQ(toolkit_.ItemValue(-1), -1);
  toolkit_.ShowMainWindow();
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetComboBoxInfo(list, &info));
  RECT box, opened;
  GetWindowRect(list, &box);
  GetWindowRect(info.hwndList, &opened);
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  // It reaches at most 160 pixels below the box's top, and shows both items
  // (with two items Windows makes it shorter).
  EXPECT_LE(opened.bottom - box.top, 160);
  RECT client, last_item;
  GetClientRect(info.hwndList, &client);
  SendMessageW(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&last_item));
  EXPECT_LE(last_item.bottom, client.bottom);
  SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(Win32ToolkitTest, LabelsDrawOnlyTheirTextInTheirColour) {
  HDC dc = GetDC(toolkit_.window());
  struct Expected {
    ui::Control control;
    COLORREF text;
  };
  for (const Expected& expected : {Expected{ui::Control::kPromptLabel, RGB(0, 0, 0)},
                                   Expected{ui::Control::kNoticeLabel, RGB(255, 128, 0)},
                                   Expected{ui::Control::kHelpLabel, RGB(0, 0, 0)}}) {
    SetBkMode(dc, OPAQUE);
    const LRESULT brush =
        SendMessageW(toolkit_.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Control(expected.control)));
    EXPECT_EQ(GetTextColor(dc), expected.text);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(NULL_BRUSH));
  }
  // The path box, read-only and disabled, is black on white.
  const LRESULT brush =
      SendMessageW(toolkit_.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(Control(ui::Control::kPathBox)));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  LOGBRUSH white{};
  GetObjectW(reinterpret_cast<HGDIOBJ>(brush), sizeof(white), &white);
  EXPECT_EQ(white.lbColor, RGB(255, 255, 255));
  ReleaseDC(toolkit_.window(), dc);
}

TEST_F(Win32ToolkitTest, TextsCaptionAndStatesCrossInTheProgramsCodePage) {
  const std::string saved = "文件已保存：C:\\笔记\\한국어 😀.rux";
  toolkit_.SetText(ui::Control::kNoticeLabel, Text(saved));
  EXPECT_EQ(WindowText(Control(ui::Control::kNoticeLabel)), saved);
  const std::string long_path = "C:\\" + std::string(300, 'a') + "\\笔记.txt";
  toolkit_.SetText(ui::Control::kPathBox, Text(long_path));
  EXPECT_EQ(WindowText(Control(ui::Control::kPathBox)), long_path);
  toolkit_.SetCaption(Text("tAbulon Forge By Pemwick"));
  EXPECT_EQ(WindowText(toolkit_.window()), "tAbulon Forge By Pemwick");
  toolkit_.SetEnabled(ui::Control::kStartButton, true);
  EXPECT_TRUE(IsWindowEnabled(Control(ui::Control::kStartButton)));
  toolkit_.SetEnabled(ui::Control::kModeList, false);
  EXPECT_FALSE(IsWindowEnabled(Control(ui::Control::kModeList)));
}

TEST_F(Win32ToolkitTest, EventsReachTheHandlers) {
  toolkit_.ShowMainWindow();
  HWND list = Control(ui::Control::kModeList);
  // The arrow keys in the closed list: one pick each, its handler runs once
  // the pick has taken effect.
  PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  ProcessEventsUntil([this] { return picks_ >= 2; });
  EXPECT_EQ(picks_, 2);
  EXPECT_EQ(toolkit_.SelectedIndex(), 1);
  // The item already selected, picked again in the opened list.
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  ProcessEventsUntil([this] { return picks_ >= 3; });
  EXPECT_EQ(picks_, 3);
  EXPECT_EQ(toolkit_.SelectedIndex(), 1);

  toolkit_.SetEnabled(ui::Control::kStartButton, true);
  SendMessageW(Control(ui::Control::kStartButton), BM_CLICK, 0, 0);
  EXPECT_EQ(starts_, 1);

  // The help label: a left release there counts when the press began there.
  const ControlDefinition& help = Row(ui::Control::kHelpLabel);
  const LPARAM inside = MAKELPARAM(help.left + 5, help.top + 5);
  const LPARAM beside = MAKELPARAM(help.left + 5, help.top - 5);
  struct Click {
    const char* name;
    std::vector<std::pair<UINT, LPARAM>> messages;
    int releases;
  };
  const Click clicks[] = {
      {"press and release inside", {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, inside}}, 1},
      {"press inside, release beside", {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, beside}}, 0},
      {"press beside, release inside", {{WM_LBUTTONDOWN, beside}, {WM_LBUTTONUP, inside}}, 0},
      // The second release of a double click in a dialog closed meanwhile.
      {"a release alone", {{WM_LBUTTONUP, inside}}, 0},
      {"one press, two releases",
       {{WM_LBUTTONDOWN, inside}, {WM_LBUTTONUP, inside}, {WM_LBUTTONUP, inside}},
       1},
  };
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.name);
    help_releases_ = 0;
    for (const auto& [message, point] : click.messages) {
      SendMessageW(toolkit_.window(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, point);
    }
    EXPECT_EQ(help_releases_, click.releases);
  }
}

// What MSAA (and UI Automation through it) calls each control; "(none)"
// when it cannot tell.
std::string AccessibleName(HWND control) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible)))) {
    return "(none)";
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  std::string utf8 = "(none)";
  if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
    utf8 = textops::TextToUtf8(FromWide(name));
  }
  SysFreeString(name);
  accessible->Release();
  return utf8;
}

// The label that MSAA and UI Automation name a control after, when it has no
// text of its own: the static control just before it in the tab order, shown
// or not.
std::string LabelBefore(HWND control) {
  HWND before = GetWindow(control, GW_HWNDPREV);
  return before != nullptr && ClassName(before) == L"Static" ? WindowText(before) : "(none)";
}

TEST_F(Win32ToolkitTest, ControlsHaveNamesForAssistiveTechnology) {
  HWND list = Control(ui::Control::kModeList);
  HWND path_box = Control(ui::Control::kPathBox);
  EXPECT_EQ(AccessibleName(path_box), "请选择文件路径：");
  EXPECT_EQ(AccessibleName(Control(ui::Control::kBrowseButton)), "浏览..");
  EXPECT_EQ(AccessibleName(Control(ui::Control::kStartButton)), "开始");
  // wine 8's MSAA names a drop-down list after the item it shows, where
  // Windows names it after its label: the label is checked here.
  EXPECT_EQ(LabelBefore(list), "操作类型");
  EXPECT_FALSE(IsWindowVisible(GetWindow(list, GW_HWNDPREV)));
  toolkit_.SetText(ui::Control::kPromptLabel, Text("请选择文件夹路径："));
  EXPECT_EQ(AccessibleName(path_box), "请选择文件夹路径：");
}

// Tab runs through the mode list, Browse, Start and the help label; on the
// help label Space, Enter and Page Down turn the page, and F1 does anywhere.
TEST_F(Win32ToolkitTest, TheKeyboardReachesEverything) {
  toolkit_.SetEnabled(ui::Control::kStartButton, true);
  toolkit_.ShowMainWindow();
  ::SetFocus(Control(ui::Control::kModeList));
  ASSERT_EQ(GetFocus(), Control(ui::Control::kModeList));
  for (ui::Control next : {ui::Control::kBrowseButton, ui::Control::kStartButton,
                           ui::Control::kHelpLabel, ui::Control::kModeList}) {
    HWND from = GetFocus();
    PostMessageW(from, WM_KEYDOWN, VK_TAB, 0);
    ProcessEventsUntil([from] { return GetFocus() != from; });
    EXPECT_EQ(GetFocus(), Control(next)) << Row(next).name;
  }
  struct Key {
    ui::Control on;
    WPARAM key;
    int turns;
  };
  const Key keys[] = {
      {ui::Control::kHelpLabel, VK_SPACE, 1},   {ui::Control::kHelpLabel, VK_RETURN, 1},
      {ui::Control::kHelpLabel, VK_NEXT, 1},    {ui::Control::kHelpLabel, VK_F1, 1},
      {ui::Control::kModeList, VK_F1, 1},       {ui::Control::kBrowseButton, VK_F1, 1},
      {ui::Control::kHelpLabel, VK_DOWN, 0},    {ui::Control::kHelpLabel, VK_PRIOR, 0},
      {ui::Control::kBrowseButton, VK_NEXT, 0},
  };
  for (const Key& key : keys) {
    SCOPED_TRACE(std::string(Row(key.on).name) + " key " + std::to_string(key.key));
    help_releases_ = 0;
    ::SetFocus(Control(key.on));
    PostMessageW(Control(key.on), WM_KEYDOWN, key.key, 0);
    toolkit_.WaitProcessingEvents(20);  // the key waits in this thread's queue already
    EXPECT_EQ(help_releases_, key.turns);
  }
}

// The help label reached with Tab draws the focus rectangle along its edge,
// and takes it away with the focus.
TEST_F(Win32ToolkitTest, TheHelpLabelDrawsItsFocus) {
  toolkit_.ShowMainWindow();
  HWND label = Control(ui::Control::kHelpLabel);
  const auto top_edge = [this, label] {
    toolkit_.WaitProcessingEvents(50);  // the redraw after the focus moved
    RECT area;
    GetClientRect(label, &area);
    HDC dc = GetDC(label);
    std::vector<COLORREF> pixels;
    for (int x = 0; x < area.right; ++x) pixels.push_back(GetPixel(dc, x, 0));
    ReleaseDC(label, dc);
    return pixels;
  };
  ::SetFocus(Control(ui::Control::kBrowseButton));
  const std::vector<COLORREF> without_focus = top_edge();
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);  // Start is disabled
  ProcessEventsUntil([label] { return GetFocus() == label; });
  ASSERT_EQ(GetFocus(), label);
  EXPECT_NE(top_edge(), without_focus);
  PostMessageW(label, WM_KEYDOWN, VK_TAB, 0);
  ProcessEventsUntil([label] { return GetFocus() != label; });
  EXPECT_EQ(top_edge(), without_focus);
}

TEST_F(Win32ToolkitTest, LessMotionFollowsTheDesktopsSetting) {
  BOOL animated = TRUE;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animated, 0));
  for (BOOL setting : {FALSE, TRUE}) {
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                                      reinterpret_cast<void*>(static_cast<INT_PTR>(setting)), 0));
    EXPECT_EQ(toolkit_.MotionReduced(), !setting);
  }
  SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0,
                        reinterpret_cast<void*>(static_cast<INT_PTR>(animated)), 0);
}

// However the list's item changes with the keyboard, one pick runs for it,
// so that the mode in effect is the item shown.
TEST_F(Win32ToolkitTest, TheOpenedListClosedOnAnotherItemIsAPick) {
  toolkit_.ShowMainWindow();
  HWND list = Control(ui::Control::kModeList);
  ::SetFocus(list);
  struct Closing {
    const char* name;
    std::function<void()> close;
  };
  const Closing closings[] = {
      {"Esc", [list] { SendMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"a click elsewhere", [list] { SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0); }},
      {"Enter", [list] { SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0); }},
  };
  for (const Closing& closing : closings) {
    SCOPED_TRACE(closing.name);
    const int before = toolkit_.SelectedIndex();
    picks_ = 0;
    SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessageW(list, WM_KEYDOWN, before == 0 ? VK_DOWN : VK_UP, 0);
    closing.close();
    toolkit_.WaitProcessingEvents(50);
    EXPECT_FALSE(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
    if (toolkit_.SelectedIndex() != before) {
      EXPECT_EQ(picks_, 1);
    } else {
      EXPECT_LE(picks_, 1);  // a list that went back to its item, or a pick of it again
    }
  }
  // Opened and closed again on the same item, no pick is owed.
  picks_ = 0;
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
  toolkit_.WaitProcessingEvents(50);
  EXPECT_EQ(picks_, 0);
  // The item that a handler shows is no pick of its own, either.
  toolkit_.SelectItem(toolkit_.SelectedIndex() == 0 ? 1 : 0);
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
  toolkit_.WaitProcessingEvents(50);
  EXPECT_EQ(picks_, 0);
}

// A DROPFILES block of `paths`, as the shell hands it to a window.
HDROP DropOf(const std::vector<std::wstring>& paths) {
  std::wstring names;
  for (const std::wstring& path : paths) names += path + L'\0';
  names += L'\0';
  const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::copy(names.begin(), names.end(),
            reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES)));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

TEST_F(Win32ToolkitTest, DropsTakeTheFirstItemUnlessBusy) {
  toolkit_.ShowMainWindow();
  HWND window = toolkit_.window();
  const auto accepts_files = [window] {
    return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
  };
  EXPECT_TRUE(accepts_files());
  SendMessageW(window, WM_DROPFILES,
               reinterpret_cast<WPARAM>(DropOf({L"C:\\笔记 一\\a b.txt", L"C:\\b.txt"})), 0);
  EXPECT_EQ(dropped_, std::vector<std::string>{Text("C:\\笔记 一\\a b.txt")});

  // While a box is open the window takes no drop, and says so.
  bool refused_in_box = false;
  {
    DialogAnswerer answer(window, [&](HWND box) {
      refused_in_box = !accepts_files();
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    toolkit_.ShowMessageBox(Text("操作成功。"), Text("提示"));
  }
  EXPECT_TRUE(refused_in_box);
  // Nor during a wait.
  PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf({L"C:\\c.txt"})), 0);
  toolkit_.WaitProcessingEvents(50);
  EXPECT_EQ(dropped_.size(), 1u);
  EXPECT_TRUE(accepts_files());
}

TEST(Win32PathGivenAtStartTest, TakesTheFirstArgumentWhole) {
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring here = current;
  if (here.back() == L'\\') here.pop_back();
  struct Case {
    const wchar_t* command_line;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"tabulon-forge.exe", L""},
      {L"\"C:\\Program Files\\tabulon-forge.exe\" \"Z:\\tmp\\笔记 一.txt\" second.txt",
       L"Z:\\tmp\\笔记 一.txt"},
      {L"tabulon-forge.exe C:\\texts\\", L"C:\\texts"},
      {L"tabulon-forge.exe C:\\", L"C:\\"},
      {L"tabulon-forge.exe 한국어.txt", here + L"\\한국어.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(textops::TextToUtf8(FromWide(c.command_line)));
    EXPECT_EQ(PathGivenAtStart(c.command_line), FromWide(c.expected));
  }
}

TEST_F(Win32ToolkitTest, WaitsLastALittleLongerAndLetTheTimerTick) {
  const Clock::time_point start = Clock::now();
  toolkit_.WaitProcessingEvents(1000);
  const auto waited = Clock::now() - start;
  EXPECT_GT(waited, std::chrono::milliseconds(1000));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
  // 222 ms apart: 4 ticks, fewer on a busy machine.
  EXPECT_GE(ticks_, 2);
  EXPECT_LE(ticks_, 4);
}

TEST_F(Win32ToolkitTest, ClosingDuringAWaitEndsTheLoopAfterTheWait) {
  toolkit_.ShowMainWindow();
  bool wait_ended = false;
  Clock::duration waited{};
  on_browse_ = [&] {
    PostMessageW(toolkit_.window(), WM_CLOSE, 0, 0);
    const Clock::time_point start = Clock::now();
    toolkit_.WaitProcessingEvents(333);
    waited = Clock::now() - start;
    wait_ended = true;
  };
  PostMessageW(Control(ui::Control::kBrowseButton), BM_CLICK, 0, 0);
  EXPECT_EQ(toolkit_.RunEventLoop(), 0);
  EXPECT_TRUE(wait_ended);
  EXPECT_GT(waited, std::chrono::milliseconds(333));
  EXPECT_TRUE(toolkit_.closed());
  EXPECT_FALSE(IsWindow(toolkit_.window()));
  const int ticks = ticks_;
  toolkit_.WaitProcessingEvents(500);
  EXPECT_EQ(ticks_, ticks);  // closing destroyed the timer
}

TEST_F(Win32ToolkitTest, AJobsWaitDispatchesEventsAndShowsProgressAlsoOnTheTaskbar) {
  toolkit_.ShowMainWindow();
  conversion::JobProgress progress;
  std::atomic<int> reports = 0;
  std::vector<int> percents;
  int ticks_at_first_report = -1;
  Clock::duration first_report_after{};
  bool busy_meanwhile = false;
  const Clock::time_point start = Clock::now();
  toolkit_.RunJobProcessingEvents(
      [&](std::stop_token stop) {
        progress.total = 200;
        progress.done = 74;
        while (reports < 2 && !stop.stop_requested()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      },
      progress,
      [&](int percent) {
        if (percents.empty()) {
          ticks_at_first_report = ticks_;
          first_report_after = Clock::now() - start;
        }
        percents.push_back(percent);
        busy_meanwhile = toolkit_.busy();
        ++reports;
      });
  EXPECT_EQ(percents, (std::vector<int>{37, 37}));
  EXPECT_GE(first_report_after, std::chrono::milliseconds(kFirstProgressMilliseconds));
  EXPECT_GE(ticks_at_first_report, 1);  // the timer ticks every 222 ms
  EXPECT_TRUE(busy_meanwhile);
  EXPECT_FALSE(toolkit_.busy());
  // Shown and cleared on the taskbar button without a failure.
  EXPECT_TRUE(SUCCEEDED(toolkit_.taskbar_result())) << std::hex << toolkit_.taskbar_result();
}

TEST_F(Win32ToolkitTest, ClosingDuringAJobStopsItAndEndsTheLoop) {
  toolkit_.ShowMainWindow();
  conversion::JobProgress progress;
  bool stopped = false;
  on_browse_ = [&] {
    toolkit_.RunJobProcessingEvents(
        [&](std::stop_token stop) {
          PostMessageW(toolkit_.window(), WM_CLOSE, 0, 0);
          while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          stopped = true;
        },
        progress, [](int) {});
  };
  PostMessageW(Control(ui::Control::kBrowseButton), BM_CLICK, 0, 0);
  EXPECT_EQ(toolkit_.RunEventLoop(), 0);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(toolkit_.closed());
  EXPECT_FALSE(toolkit_.busy());
}

// With the real handlers bound, a conversion held back part-way: the caption
// moves and the progress shows; closing the window then ends the loop with
// status 0, the earlier .rux unchanged and no temporary file.
TEST(Win32ToolkitJobTest, ClosingDuringAConversionLosesNothing) {
  testing_support::TempDir dir;
  textops::SetRunDirectory(textops::Utf8ToText(dir.Utf8()));
  testing_support::WriteFile(dir.Path("big.txt"), std::string(4 << 20, 'x'));
  testing_support::WriteFile(dir.Path("big.rux"), "earlier");
  testing_support::SlowFiles files;
  files.LetUpTo(1 << 20);
  Win32Toolkit toolkit(GetModuleHandleW(nullptr));
  ProgramState state = CreateProgramState();
  state.files = &files;
  toolkit.CreateMainWindow(MainWindowDefinition(), BindHandlers(state, toolkit));
  InitializeWindow(state, toolkit);
  toolkit.ShowMainWindow();
  state.mode = 0;
  {
    const std::string file = dir.File("big.txt");
    DialogAnswerer ok(toolkit.window(), [&file](HWND dialog) {
      HWND name = GetDlgItem(dialog, 0x47C);
      if (name == nullptr) name = GetDlgItem(dialog, 0x480);
      SetWindowTextW(name, Wide(file).c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(toolkit.RunFileDialog());
  }
  toolkit.SetEnabled(ui::Control::kStartButton, true);
  HWND window = toolkit.window();
  const std::string caption_at_start = WindowText(window);
  std::atomic<bool> seen = false;
  std::atomic<bool> controls_disabled = false;
  // Closes the window once the progress shows and the caption has moved, or
  // when that does not happen in time.
  std::thread closer([&] {
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
      if (WindowText(toolkit.control(ui::Control::kNoticeLabel)) == "正在转换：12%" &&
          WindowText(window) != caption_at_start) {
        seen = true;
        controls_disabled = toolkit.busy() &&
                            !IsWindowEnabled(toolkit.control(ui::Control::kModeList)) &&
                            !IsWindowEnabled(toolkit.control(ui::Control::kBrowseButton)) &&
                            !IsWindowEnabled(toolkit.control(ui::Control::kStartButton));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SendMessageW(window, WM_CLOSE, 0, 0);  // returns once the window has handled it
    files.LetAll();                        // were the job not stopped, it would now finish
  });
  PostMessageW(toolkit.control(ui::Control::kStartButton), BM_CLICK, 0, 0);
  EXPECT_EQ(toolkit.RunEventLoop(), 0);
  closer.join();
  ReleaseProgramState(state);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(controls_disabled);
  EXPECT_TRUE(toolkit.closed());
  EXPECT_TRUE(testing_support::ReadFile(dir.Path("big.rux")) == "earlier");
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"big.rux", "big.txt"}));
}

TEST_F(Win32ToolkitTest, EndProgramEndsTheLoopWithItsStatus) {
  toolkit_.ShowMainWindow();
  on_browse_ = [this] { toolkit_.EndProgram(3); };
  PostMessageW(Control(ui::Control::kBrowseButton), BM_CLICK, 0, 0);
  EXPECT_EQ(toolkit_.RunEventLoop(), 3);
  EXPECT_TRUE(toolkit_.closed());
}

TEST_F(Win32ToolkitTest, MessageBoxHasOneOkButtonNoIconAndTheWindowAsOwner) {
  toolkit_.ShowMainWindow();
  std::string title, text;
  int buttons = 0, icons = 0;
  {
    DialogAnswerer answer(toolkit_.window(), [&](HWND box) {
      title = WindowText(box);
      std::pair<int*, int*> counts{&buttons, &icons};
      EnumChildWindows(
          box,
          [](HWND child, LPARAM data) -> BOOL {
            auto* counts = reinterpret_cast<std::pair<int*, int*>*>(data);
            const LONG style = GetWindowLongW(child, GWL_STYLE);
            if (ClassName(child) == L"Button") ++*counts->first;
            if (ClassName(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
                IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0) != 0) {
              ++*counts->second;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&counts));
      text = WindowText(GetDlgItem(box, 0xFFFF));  // the message text
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    toolkit_.ShowMessageBox(Text("操作成功。"), Text("提示"));
    EXPECT_TRUE(IsWindowEnabled(toolkit_.window()));  // enabled again once the box is closed
  }
  EXPECT_EQ(title, "提示");
  EXPECT_EQ(text, "操作成功。");
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(icons, 0);
}

TEST_F(Win32ToolkitTest, FileDialogTakesAnExistingFileAndHoldsIt) {
  testing_support::TempDir dir;
  const std::string file = dir.File("notes.txt");
  testing_support::WriteFile(dir.Path("notes.txt"), "x");
  toolkit_.ShowMainWindow();
  toolkit_.SetFileDialogKind(FileDialogKind::kOpenExistingFile);
  toolkit_.SetFileDialogFolder(Text(dir.Utf8()));
  {
    DialogAnswerer cancel(toolkit_.window(),
                          [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(toolkit_.RunFileDialog());
  }
  EXPECT_EQ(toolkit_.FileDialogFileName(), "");
  {
    DialogAnswerer ok(toolkit_.window(), [&file](HWND dialog) {
      // The name box of the dialog (cmb13, or edt1 in older ones).
      HWND name = GetDlgItem(dialog, 0x47C);
      if (name == nullptr) name = GetDlgItem(dialog, 0x480);
      SetWindowTextW(name, Wide(file).c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(toolkit_.RunFileDialog());
    EXPECT_TRUE(ok.found());
  }
  EXPECT_EQ(textops::TextToUtf8(toolkit_.FileDialogFileName()), file);
}

TEST_F(Win32ToolkitTest, FileDialogShowsTheFilterOfTheWindowDefinitionOrTheOneSet) {
  toolkit_.ShowMainWindow();
  for (const char* filter : {"", "模板文件(*.rux)|*.rux"}) {
    SCOPED_TRACE(filter);
    if (*filter != '\0') toolkit_.SetFileDialogFilter(Text(filter));
    std::string shown;
    {
      DialogAnswerer cancel(toolkit_.window(), [&shown](HWND dialog) {
        shown = WindowText(GetDlgItem(dialog, 0x470));  // cmb1, the filter's list
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      });
      EXPECT_FALSE(toolkit_.RunFileDialog());
    }
    EXPECT_EQ(shown, *filter == '\0' ? "Txt文件(*.txt)" : "模板文件(*.rux)");
  }
}

// The first edit box of `dialog`: the name box of the folder dialog.
HWND NameBox(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        if (ClassName(child) != L"Edit" || !IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(data) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST_F(Win32ToolkitTest, FolderDialogTakesAFolderAndOffersItAgain) {
  testing_support::TempDir dir;
  std::filesystem::create_directory(dir.Path("texts"));
  const std::string folder = dir.File("texts");
  toolkit_.ShowMainWindow();
  toolkit_.SetFileDialogFolder(Text(dir.Utf8()));
  {
    DialogAnswerer ok(toolkit_.window(), [&folder](HWND dialog) {
      SetWindowTextW(NameBox(dialog), Wide(folder).c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(toolkit_.RunFolderDialog());
  }
  EXPECT_EQ(textops::TextToUtf8(toolkit_.FolderDialogPath()), folder);
  std::string offered;
  {
    DialogAnswerer cancel(toolkit_.window(), [&offered](HWND dialog) {
      offered = WindowText(NameBox(dialog));
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(toolkit_.RunFolderDialog());
  }
  EXPECT_EQ(offered, "texts");
  EXPECT_EQ(textops::TextToUtf8(toolkit_.FolderDialogPath()), folder);

  // A folder given at start or dropped is held as if chosen, and offered.
  std::filesystem::create_directory(dir.Path("笔记 一"));
  toolkit_.HoldFolderDialogPath(Text(dir.File("笔记 一")));
  EXPECT_EQ(textops::TextToUtf8(toolkit_.FolderDialogPath()), dir.File("笔记 一"));
  {
    DialogAnswerer cancel(toolkit_.window(), [&offered](HWND dialog) {
      offered = WindowText(NameBox(dialog));
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_FALSE(toolkit_.RunFolderDialog());
  }
  EXPECT_EQ(offered, "笔记 一");
}

TEST_F(Win32ToolkitTest, FolderDialogCancelKeepsTheHeldFolder) {
  toolkit_.ShowMainWindow();
  toolkit_.SetFileDialogFolder("C:\\");
  {
    DialogAnswerer cancel(toolkit_.window(),
                          [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(toolkit_.RunFolderDialog());
    EXPECT_TRUE(cancel.found());
  }
  EXPECT_EQ(toolkit_.FolderDialogPath(), "");
}

}  // namespace
}  // namespace ui
