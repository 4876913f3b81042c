#include "ui/win32_toolkit.h"

#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "textops/codepage.h"
#include "ui/help_pages.h"
#include "ui/win32_dialogs.h"

namespace ui {
namespace {

constexpr wchar_t kWindowClass[] = L"TabulonForgeWindow";
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL
constexpr UINT_PTR kTimerId = 1;
constexpr UINT_PTR kHelpLabelSubclass = 1;
// The annotation service of Windows' accessibility (CAccPropServices), which
// mingw-w64's import libraries leave out.
constexpr CLSID kAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
// Posted when an item of the mode list has been picked, so that its handler
// runs once the pick has taken effect.
constexpr UINT kItemPickedMessage = WM_APP + 1;
constexpr int kProgramIcon = 1;  // the icon's resource id in tabulon-forge.rc
// The help label's font never goes below this size (at 96 DPI), which people
// still read.
constexpr int kSmallestHelpPixels = 9;
// How a word-wrapped static control without prefix characters draws its text.
constexpr UINT kWrappedLabelFormat = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;

// True for a key that shows the next help page: Space, Enter or Page Down on
// the help label, F1 anywhere in the window; without Ctrl, Alt or Shift.
bool TurnsTheHelpPage(const MSG& message, HWND window, HWND help_label) {
  if (message.message != WM_KEYDOWN) return false;
  for (int modifier : {VK_CONTROL, VK_MENU, VK_SHIFT}) {
    if (GetKeyState(modifier) < 0) return false;
  }
  switch (message.wParam) {
    case VK_F1:
      return message.hwnd == window || IsChild(window, message.hwnd);
    case VK_SPACE:
    case VK_RETURN:
    case VK_NEXT:
      return message.hwnd == help_label;
    default:
      return false;
  }
}

COLORREF ToColour(const Rgb& rgb) {
  return RGB(static_cast<BYTE>(rgb.red), static_cast<BYTE>(rgb.green), static_cast<BYTE>(rgb.blue));
}

// A function of user32 that older Windows lack, or null.
template <typename Function>
Function User32Function(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// Declares the process DPI-aware (the manifest does so too; this covers a
// program started without it), per monitor where Windows can.
void BecomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  if (auto set = User32Function<SetContext>("SetProcessDpiAwarenessContext")) {
    if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return;
  }
  SetProcessDPIAware();
}

int DpiOfWindow(HWND window) {
  using GetDpi = UINT(WINAPI*)(HWND);
  if (auto get = User32Function<GetDpi>("GetDpiForWindow")) return static_cast<int>(get(window));
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The font Windows uses for message boxes and dialogs, at `dpi`.
LOGFONTW MessageFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  if (auto for_dpi = User32Function<ForDpi>("SystemParametersInfoForDpi");
      for_dpi && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
    return metrics.lfMessageFont;
  }
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, system_dpi);
  return metrics.lfMessageFont;
}

// The text of `window`.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// True when every one of `texts` fits whole into `width` x `height` pixels in
// the font selected into `dc`, wrapped as a word-wrapped label wraps it.
bool FitsWhole(HDC dc, const std::vector<std::string>& texts, int width, int height) {
  return std::all_of(texts.begin(), texts.end(), [&](const std::string& text) {
    RECT area{0, 0, width, 0};
    const std::wstring wide = ToWide(text);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &area,
              kWrappedLabelFormat | DT_CALCRECT);
    return area.bottom <= height;
  });
}

struct ControlStyle {
  const wchar_t* window_class;
  DWORD style;
  DWORD extended_style;
};

ControlStyle StyleOf(const ControlDefinition& row) {
  constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
  switch (row.kind) {
    case ControlKind::kDropDownList:
      return {WC_COMBOBOXW, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::kTransparentLabel:
      // One line centred vertically, or word-wrapped from the top.
      return {WC_STATICW,
              kChild | SS_NOPREFIX | (row.word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP | SS_CENTERIMAGE),
              0};
    case ControlKind::kPushButton:
      return {WC_BUTTONW, kChild | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER, 0};
    case ControlKind::kEditBox:
      return {WC_EDITW, kChild | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE};
  }
  return {WC_STATICW, kChild, 0};
}

}  // namespace

std::string PathGivenAtStart(const wchar_t* command_line) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(command_line, &count);
  if (arguments == nullptr) return {};
  const std::wstring given = count > 1 ? arguments[1] : L"";
  LocalFree(arguments);
  if (given.empty()) return {};
  std::wstring full(32768, L'\0');
  const DWORD length =
      GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return FromWide(given);
  full.resize(length);
  // "C:\texts\" names the folder "C:\texts"; "C:\" keeps its separator.
  while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
  return FromWide(full);
}

class Win32Toolkit::BusyScope {
 public:
  // The window refuses drops while busy: without WS_EX_ACCEPTFILES the
  // cursor shows that it takes nothing.
  explicit BusyScope(Win32Toolkit& toolkit) : toolkit_(toolkit) {
    if (toolkit_.busy_++ == 0) AcceptDrops(false);
  }
  ~BusyScope() {
    if (--toolkit_.busy_ == 0) AcceptDrops(true);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  void AcceptDrops(bool accept) {
    if (toolkit_.window_ != nullptr && !toolkit_.closed_) DragAcceptFiles(toolkit_.window_, accept);
  }

  Win32Toolkit& toolkit_;
};

Win32Toolkit::Win32Toolkit(HINSTANCE instance) : instance_(instance) {
  BecomeDpiAware();
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  com_ready_ =
      SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  white_brush_ = CreateSolidBrush(RGB(255, 255, 255));
}

Win32Toolkit::~Win32Toolkit() {
  if (window_ != nullptr && !closed_) DestroyWindow(window_);
  taskbar_.Release();
  if (annotations_ != nullptr) annotations_->Release();
  if (font_ != nullptr) DeleteObject(font_);
  if (help_font_ != nullptr) DeleteObject(help_font_);
  DeleteObject(white_brush_);
  if (com_ready_) CoUninitialize();
}

int Win32Toolkit::Scale(int pixels) const { return MulDiv(pixels, dpi_, USER_DEFAULT_SCREEN_DPI); }

void Win32Toolkit::CreateMainWindow(const WindowDefinition& definition, WindowEvents events) {
  definition_ = &definition;
  events_ = std::move(events);
  dialog_filter_ = definition.dialog_filter;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = instance_;
  window_class.hIcon = static_cast<HICON>(
      LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIcon),
                                                       IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);

  // A fixed frame with caption, system menu and close button; no minimize,
  // no maximize. No WS_CLIPCHILDREN: the background shows through the labels.
  window_ = CreateWindowExW(0, kWindowClass, Utf8ToWide(definition.caption).c_str(),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, 0, definition.width,
                            definition.height, nullptr, nullptr, instance_, this);
  dpi_ = DpiOfWindow(window_);
  CreateControls();
  NameControls();
  UpdateFont();
  LayOut();
  SetTimer(window_, kTimerId, static_cast<UINT>(definition.timer_period_ms), nullptr);
  DragAcceptFiles(window_, TRUE);
}

void Win32Toolkit::CreateControls() {
  for (const ControlDefinition& row : definition_->controls) {
    const ControlStyle style = StyleOf(row);
    const int index = static_cast<int>(row.control);
    HWND control = CreateWindowExW(
        style.extended_style, style.window_class, Utf8ToWide(row.text).c_str(), style.style, 0, 0,
        row.width, row.height, window_, reinterpret_cast<HMENU>(INT_PTR{kFirstControlId + index}),
        instance_, nullptr);
    EnableWindow(control, row.enabled);
    controls_[index] = control;
  }
  // The help label is a Tab stop after Start: the last control that takes
  // the focus. It draws its focus itself.
  HWND help_label = control(Control::kHelpLabel);
  SetWindowLongW(help_label, GWL_STYLE, GetWindowLongW(help_label, GWL_STYLE) | WS_TABSTOP);
  SetWindowSubclass(help_label, HelpLabelProcedure, kHelpLabelSubclass,
                    reinterpret_cast<DWORD_PTR>(this));
  HWND list = control(Control::kModeList);
  for (const ListItem& item : definition_->mode_items) {
    const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0,
                                    reinterpret_cast<LPARAM>(Utf8ToWide(item.text).c_str()));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), item.value);
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void Win32Toolkit::NameControls() {
  for (const AccessibleName& naming : definition_->accessible_names) {
    HWND named = control(naming.control);
    // A name without a label of the window gets a label that is never shown.
    HWND label = naming.label ? control(*naming.label)
                              : CreateWindowExW(0, WC_STATICW, Utf8ToWide(naming.name).c_str(),
                                                WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0, window_,
                                                nullptr, instance_, nullptr);
    // MSAA and UI Automation name a control without a text of its own after
    // the label just before it in the tab order: put the label there.
    HWND before = GetWindow(named, GW_HWNDPREV);
    if (before != label) {
      SetWindowPos(label, before != nullptr ? before : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
}

LRESULT CALLBACK Win32Toolkit::HelpLabelProcedure(HWND label, UINT message, WPARAM w, LPARAM l,
                                                  UINT_PTR, DWORD_PTR toolkit) {
  const LRESULT result = DefSubclassProc(label, message, w, l);
  switch (message) {
    case WM_PAINT:
      // The focus as Windows draws it on a control, once the keyboard has
      // been used in the window.
      if (GetFocus() == label && !(SendMessageW(label, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT area;
        GetClientRect(label, &area);
        HDC dc = GetDC(label);
        DrawFocusRect(dc, &area);
        ReleaseDC(label, dc);
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
      reinterpret_cast<Win32Toolkit*>(toolkit)->RedrawUnder(label);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(label, HelpLabelProcedure, kHelpLabelSubclass);
      break;
    default:
      break;
  }
  return result;
}

void Win32Toolkit::UpdateFont() {
  const LOGFONTW logical = MessageFont(dpi_);
  HFONT font = CreateFontIndirectW(&logical);
  for (HWND control : controls_)
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  FitHelpLabelFont(logical);
}

void Win32Toolkit::FitHelpLabelFont(const LOGFONTW& message_font) {
  std::vector<std::string> pages;
  LoadHelpPages(pages);
  const ControlDefinition& row = DefinitionOf(*definition_, Control::kHelpLabel);
  const int smallest = Scale(kSmallestHelpPixels);
  LOGFONTW logical = message_font;
  HDC dc = GetDC(window_);
  HFONT font = nullptr;
  for (int pixels = std::max(static_cast<int>(std::abs(logical.lfHeight)), smallest);; --pixels) {
    logical.lfHeight = -pixels;  // the characters' height, without the leading
    font = CreateFontIndirectW(&logical);
    const HGDIOBJ previous = SelectObject(dc, font);
    const bool fits = FitsWhole(dc, pages, Scale(row.width), Scale(row.height));
    SelectObject(dc, previous);
    if (fits || pixels <= smallest) break;
    DeleteObject(font);
  }
  ReleaseDC(window_, dc);
  SendMessageW(control(Control::kHelpLabel), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (help_font_ != nullptr) DeleteObject(help_font_);
  help_font_ = font;
}

void Win32Toolkit::FitPromptLabel() {
  HWND label = control(Control::kPromptLabel);
  const ControlDefinition& row = DefinitionOf(*definition_, Control::kPromptLabel);
  const std::wstring text = TextOf(label);
  HDC dc = GetDC(label);
  const HGDIOBJ previous = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  const int width = Scale(row.width);
  const int room = Scale(DefinitionOf(*definition_, Control::kBrowseButton).left) - Scale(row.left);
  RedrawUnder(label);  // a longer text drawn before may reach past the new width
  SetWindowPos(label, nullptr, 0, 0, std::clamp<int>(size.cx + 1, width, std::max(width, room)),
               Scale(row.height), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Toolkit::LayOut() {
  const int width = Scale(definition_->width);
  const int height = Scale(definition_->height);
  // In the middle of the screen that the window is on.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& screen = monitor.rcMonitor;
  SetWindowPos(window_, nullptr, screen.left + (screen.right - screen.left - width) / 2,
               screen.top + (screen.bottom - screen.top - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  for (const ControlDefinition& row : definition_->controls) {
    HWND control = this->control(row.control);
    // A combo box's height is that of its opened list; the closed box takes
    // the height that its font needs, as in every Windows dialog.
    const int height_of_window =
        row.kind == ControlKind::kDropDownList ? definition_->drop_down_height : row.height;
    SetWindowPos(control, nullptr, Scale(row.left), Scale(row.top), Scale(row.width),
                 Scale(height_of_window), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FitPromptLabel();
}

void Win32Toolkit::ShowMainWindow() {
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void Win32Toolkit::Dispatch(MSG& message) {
  ++dispatched_;
  if (window_ != nullptr && !closed_ &&
      TurnsTheHelpPage(message, window_, control(Control::kHelpLabel))) {
    if (events_.help_released) events_.help_released();
    return;
  }
  if (window_ != nullptr && !closed_ && IsDialogMessageW(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int Win32Toolkit::RunEventLoop() {
  MSG message;
  while (!closed_ && GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
  return exit_status_;
}

void Win32Toolkit::EndProgram(int exit_status) {
  exit_status_ = exit_status;
  if (!closed_) {
    DestroyWindow(window_);  // ends the event loop
  } else {
    PostQuitMessage(exit_status);
  }
}

LRESULT CALLBACK Win32Toolkit::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* toolkit = static_cast<Win32Toolkit*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(toolkit));
  }
  auto* toolkit = reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (toolkit == nullptr || toolkit->window_ != window) {
    return DefWindowProcW(window, message, w, l);
  }
  return toolkit->HandleMessage(message, w, l);
}

LRESULT Win32Toolkit::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(w), HIWORD(w));
      return 0;
    case kItemPickedMessage:
      if (events_.item_picked) events_.item_picked();
      return 0;
    case WM_TIMER:
      if (w == kTimerId && events_.timer_ticked) events_.timer_ticked();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      OnLeftButton(message == WM_LBUTTONDOWN, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(w));
      return 0;
    case WM_ACTIVATE:
      // The keyboard focus goes back to the control that had it, as in a
      // dialog box; the first time to the first control that takes it.
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) focused_ = focus;
      } else {
        ::SetFocus(focused_ != nullptr && IsWindowEnabled(focused_)
                       ? focused_
                       : GetNextDlgTabItem(window_, nullptr, FALSE));
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      return ColourStatic(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l));
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(w), *reinterpret_cast<const RECT*>(l));
      return 0;
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // Closing destroys the timer with the window.
      KillTimer(window_, kTimerId);
      closed_ = true;
      job_stop_.request_stop();
      PostQuitMessage(exit_status_);
      return 0;
    default:
      return DefWindowProcW(window_, message, w, l);
  }
}

void Win32Toolkit::OnCommand(int id, int notification) {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= kControlCount) return;
  switch (static_cast<Control>(index)) {
    case Control::kModeList: {
      // A pick with the mouse or Enter in the opened list, also of the item
      // already selected; or a change by the arrow keys in the closed box.
      const bool dropped = SendMessageW(control(Control::kModeList), CB_GETDROPPEDSTATE, 0, 0);
      const bool picked =
          notification == CBN_SELENDOK || (notification == CBN_SELCHANGE && !dropped);
      // The opened list closed with Esc, Tab or a click elsewhere still shows
      // the item that the arrow keys moved to: that is a pick too.
      const bool closed_on_another_item =
          (notification == CBN_CLOSEUP || notification == CBN_SELENDCANCEL) &&
          SelectedIndex() != picked_index_;
      if (picked || closed_on_another_item) PostPick();
      break;
    }
    case Control::kBrowseButton:
      if (notification == BN_CLICKED && events_.browse_clicked) events_.browse_clicked();
      break;
    case Control::kStartButton:
      if (notification == BN_CLICKED && events_.start_clicked) events_.start_clicked();
      break;
    default:
      break;
  }
}

void Win32Toolkit::PostPick() {
  // One pick can bring several notifications; they come in one message.
  if (picked_in_ == dispatched_) return;
  picked_in_ = dispatched_;
  picked_index_ = SelectedIndex();
  PostMessageW(window_, kItemPickedMessage, 0, 0);
}

void Win32Toolkit::OnLeftButton(bool down, POINT point) {
  // The labels let the mouse through to the window. A release over the help
  // label is its event when the press began there too: not the second
  // release of a double click in a dialog that has closed meanwhile.
  RECT label;
  GetWindowRect(control(Control::kHelpLabel), &label);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&label), 2);
  const bool inside = PtInRect(&label, point);
  if (down) {
    help_pressed_ = inside;
  } else if (std::exchange(help_pressed_, false) && inside && events_.help_released) {
    events_.help_released();
  }
}

void Win32Toolkit::OnDropFiles(HDROP drop) {
  std::wstring path;
  if (!busy() && DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    path.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);  // the first item only
    path.resize(DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
  }
  DragFinish(drop);
  if (!path.empty() && events_.path_dropped) events_.path_dropped(FromWide(path));
}

LRESULT Win32Toolkit::ColourStatic(HDC dc, HWND window) {
  for (const ControlDefinition& row : definition_->controls) {
    if (control(row.control) != window) continue;
    SetTextColor(dc, ToColour(row.text_colour));
    if (row.kind == ControlKind::kTransparentLabel) {
      // Only the text: the window's background shows around it.
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    // The path box, read-only and disabled, stays black on white.
    SetBkColor(dc, ToColour(row.background));
    return reinterpret_cast<LRESULT>(white_brush_);
  }
  return DefWindowProcW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                        reinterpret_cast<LPARAM>(window));
}

void Win32Toolkit::OnDpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  UpdateFont();
  LayOut();
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32Toolkit::RedrawUnder(HWND control) {
  RECT area;
  GetWindowRect(control, &area);
  MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&area), 2);
  RedrawWindow(window_, &area, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32Toolkit::SetText(Control which, std::string_view text) {
  HWND window = control(which);
  SetWindowTextW(window, ToWide(text).c_str());
  if (which == Control::kPromptLabel) FitPromptLabel();
  if (DefinitionOf(*definition_, which).kind == ControlKind::kTransparentLabel) {
    RedrawUnder(window);
  } else if (which == Control::kPathBox) {
    SendMessageW(window, EM_SETSEL, 0, 0);  // show the start of a long path
  }
}

void Win32Toolkit::SetDescription(Control which, std::string_view text) {
  if (annotations_ == nullptr && com_ready_) {
    CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                     reinterpret_cast<void**>(&annotations_));
  }
  if (annotations_ == nullptr) return;
  annotations_->SetHwndPropStr(control(which), static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                               PROPID_ACC_DESCRIPTION, ToWide(text).c_str());
}

void Win32Toolkit::SetCaption(std::string_view text) {
  SetWindowTextW(window_, ToWide(text).c_str());
}

bool Win32Toolkit::MotionReduced() {
  BOOL animated = TRUE;
  return SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animated, 0) && !animated;
}

void Win32Toolkit::SetEnabled(Control which, bool enabled) {
  HWND window = control(which);
  const bool had_focus = GetFocus() == window;
  EnableWindow(window, enabled);
  // A disabled control loses the focus; as in a dialog box, it moves on to
  // the next control rather than to nowhere, where the keyboard goes unheard.
  if (!enabled && had_focus) ::SetFocus(GetNextDlgTabItem(window_, window, FALSE));
}

void Win32Toolkit::SetFocus(Control which) { ::SetFocus(control(which)); }

int Win32Toolkit::SelectedIndex() {
  const LRESULT index = SendMessageW(control(Control::kModeList), CB_GETCURSEL, 0, 0);
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

int Win32Toolkit::ItemValue(int index) {
  HWND list = control(Control::kModeList);
  if (index < 0 || index >= SendMessageW(list, CB_GETCOUNT, 0, 0)) return -1;
  return static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

void Win32Toolkit::SetFileDialogKind(FileDialogKind kind) { dialog_kind_ = kind; }

void Win32Toolkit::SetFileDialogFolder(std::string_view folder) { dialog_folder_ = ToWide(folder); }

void Win32Toolkit::SetFileDialogFilter(std::string_view filter) {
  dialog_filter_ = textops::TextToUtf8(filter);
}

bool Win32Toolkit::RunFileDialog() {
  if (closed_) return false;
  const BusyScope busy(*this);
  return ExecFileDialog(window_, dialog_folder_, dialog_kind_, dialog_filter_, dialog_file_name_);
}

std::string Win32Toolkit::FileDialogFileName() { return dialog_file_name_; }

bool Win32Toolkit::RunFolderDialog() {
  if (closed_ || !com_ready_) return false;
  const BusyScope busy(*this);
  return ExecFolderDialog(window_, dialog_folder_, folder_path_);
}

std::string Win32Toolkit::FolderDialogPath() { return folder_path_; }

void Win32Toolkit::ShowMessageBox(std::string_view text, std::string_view title) {
  if (closed_) return;  // the window is gone, and nobody to tell
  const BusyScope busy(*this);
  MessageBoxW(window_, ToWide(text).c_str(), ToWide(title).c_str(), MB_OK);
}

void Win32Toolkit::WaitProcessingEvents(int milliseconds) {
  const BusyScope busy(*this);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  std::optional<WPARAM> quit;
  // Returns only once the time has passed, also when the window closes
  // meanwhile; an end of the event loop asked for meanwhile is passed on.
  for (Clock::time_point now = Clock::now(); now <= end; now = Clock::now()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count() + 1;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    DispatchPending(quit);
  }
  if (quit) PostQuitMessage(static_cast<int>(*quit));
}

void Win32Toolkit::DispatchPending(std::optional<WPARAM>& quit) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = message.wParam;
    } else {
      Dispatch(message);
    }
  }
}

void Win32Toolkit::SelectItem(int index) {
  SendMessageW(control(Control::kModeList), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  picked_index_ = index;
}

void Win32Toolkit::HoldFileDialogFileName(std::string_view path) { dialog_file_name_ = path; }

void Win32Toolkit::HoldFolderDialogPath(std::string_view path) { folder_path_ = path; }

void Win32Toolkit::RunJobProcessingEvents(const std::function<void(std::stop_token)>& job,
                                          const conversion::JobProgress& progress,
                                          const std::function<void(int percent)>& show_progress) {
  using Clock = std::chrono::steady_clock;
  const BusyScope busy(*this);
  // Closed also when the worker cannot be started.
  const std::unique_ptr<void, decltype(&CloseHandle)> ended_event(
      CreateEventW(nullptr, TRUE, FALSE, nullptr), &CloseHandle);
  HANDLE ended = ended_event.get();
  std::jthread worker([&](std::stop_token stop) {
    job(std::move(stop));
    SetEvent(ended);
  });
  const std::stop_source outer_stop = std::exchange(job_stop_, worker.get_stop_source());
  if (closed_) worker.request_stop();
  Clock::time_point report = Clock::now() + std::chrono::milliseconds(kFirstProgressMilliseconds);
  bool taskbar_shown = false;
  std::optional<WPARAM> quit;
  // An end of the event loop asked for meanwhile is passed on afterwards.
  while (WaitForSingleObject(ended, 0) != WAIT_OBJECT_0) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(report - Clock::now()).count();
    MsgWaitForMultipleObjectsEx(1, &ended, static_cast<DWORD>(std::max<long long>(left, 0)),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    DispatchPending(quit);
    if (Clock::now() < report) continue;
    report = Clock::now() + std::chrono::milliseconds(kProgressPeriodMilliseconds);
    const int percent = PercentDone(progress);
    if (closed_ || percent < 0) continue;
    show_progress(percent);
    taskbar_.Show(window_, percent, com_ready_);
    taskbar_shown = true;
  }
  worker.join();
  job_stop_ = outer_stop;
  if (taskbar_shown && !closed_) taskbar_.Show(window_, -1, com_ready_);
  if (quit) PostQuitMessage(static_cast<int>(*quit));
}

}  // namespace ui
