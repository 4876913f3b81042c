// The Win32 backend of the toolkit: the platform's own controls with the
// Common Controls 6 look, the system's message font, and a window that
// scales the definition by the screen's DPI (at 96 DPI it is the definition
// to the pixel). The only code of the program that calls the Windows window
// API. Texts cross to Windows as UTF-16.
#ifndef UI_WIN32_TOOLKIT_H_
#define UI_WIN32_TOOLKIT_H_

#include <windows.h>
//
#include <oleacc.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <array>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "ui/toolkit.h"
#include "ui/win32_taskbar_progress.h"
#include "ui/win32_text.h"

namespace ui {

// The path given on the wide command line `command_line` (as
// GetCommandLineW gives it: the program first), made a full path against the
// current folder, without a trailing separator unless it names a drive's
// root; empty when there is none. Only the first one counts.
std::string PathGivenAtStart(const wchar_t* command_line);

class Win32Toolkit final : public Toolkit {
 public:
  // Sets up the process for the window: DPI awareness, the common controls
  // and COM for the folder dialog.
  explicit Win32Toolkit(HINSTANCE instance);
  ~Win32Toolkit() override;
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  void CreateMainWindow(const WindowDefinition& definition, WindowEvents events) override;
  void ShowMainWindow() override;
  int RunEventLoop() override;
  void EndProgram(int exit_status) override;
  void SetText(Control control, std::string_view text) override;
  // The description goes to MSAA and UI Automation through the annotation
  // service of Windows (IAccPropServices); where it is missing, nowhere.
  void SetDescription(Control control, std::string_view text) override;
  // The caption stays the window's text, which is also its name for MSAA and
  // UI Automation.
  void SetCaption(std::string_view text) override;
  // True while "Animate controls and elements inside windows" is off
  // (SPI_GETCLIENTAREAANIMATION).
  bool MotionReduced() override;
  void SetEnabled(Control control, bool enabled) override;
  void SetFocus(Control control) override;
  int SelectedIndex() override;
  int ItemValue(int index) override;
  void SetFileDialogKind(FileDialogKind kind) override;
  void SetFileDialogFolder(std::string_view folder) override;
  void SetFileDialogFilter(std::string_view filter) override;
  bool RunFileDialog() override;
  std::string FileDialogFileName() override;
  bool RunFolderDialog() override;
  std::string FolderDialogPath() override;
  void ShowMessageBox(std::string_view text, std::string_view title) override;
  void WaitProcessingEvents(int milliseconds) override;
  void SelectItem(int index) override;
  void HoldFileDialogFileName(std::string_view path) override;
  void HoldFolderDialogPath(std::string_view path) override;
  void RunJobProcessingEvents(const std::function<void(std::stop_token)>& job,
                              const conversion::JobProgress& progress,
                              const std::function<void(int percent)>& show_progress) override;

  // For tests and start-up: the main window (null before CreateMainWindow),
  // the window of a control, the DPI the window is laid out for, and whether
  // the user has closed the window.
  HWND window() const { return window_; }
  HWND control(Control control) const { return controls_[static_cast<int>(control)]; }
  int dpi() const { return dpi_; }
  bool closed() const { return closed_; }
  // True while a modal box or dialog is open, a wait or a job runs: the
  // window then refuses drops, and the cursor shows it.
  bool busy() const { return busy_ > 0; }
  // The first failure of a call that showed or cleared the progress on the
  // taskbar button; S_OK (or another success) while none has failed.
  HRESULT taskbar_result() const { return taskbar_.result(); }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l);
  // Makes the toolkit busy for its lifetime.
  class BusyScope;

  void OnCommand(int id, int notification);
  // Posts the mode list's pick, once for one change of its item.
  void PostPick();
  void OnDropFiles(HDROP drop);
  // A left button pressed (`down`) or released at `point` of the client area.
  void OnLeftButton(bool down, POINT point);
  LRESULT ColourStatic(HDC dc, HWND control);
  void OnDpiChanged(int dpi, const RECT& suggested);

  void CreateControls();
  // Names the controls for MSAA and UI Automation as the definition says.
  void NameControls();
  // The help label's own procedure, over the static control's: it draws the
  // keyboard focus.
  static LRESULT CALLBACK HelpLabelProcedure(HWND label, UINT message, WPARAM w, LPARAM l,
                                             UINT_PTR id, DWORD_PTR toolkit);
  // Places the window and its controls, and sets their font, for dpi_.
  void LayOut();
  void UpdateFont();
  // Sizes the help label's font down from the message font until every help
  // page fits the label whole, as the label wraps it; never below 9 pixels
  // at 96 DPI.
  void FitHelpLabelFont(const LOGFONTW& message_font);
  // Widens the prompt label, as far as the Browse button, when its one line
  // of text is longer than the label.
  void FitPromptLabel();
  int Scale(int pixels) const;
  // Dispatches one message, with the keyboard navigation among the controls.
  void Dispatch(MSG& message);
  // Dispatches the messages waiting, and keeps the status of a WM_QUIT among
  // them in `quit`, for the caller to post again once its wait is over.
  void DispatchPending(std::optional<WPARAM>& quit);
  // Redraws the window's background under `control` and then the control, so
  // that a transparent label's old text goes.
  void RedrawUnder(HWND control);

  HINSTANCE instance_;
  bool com_ready_ = false;
  const WindowDefinition* definition_ = nullptr;
  WindowEvents events_;
  HWND window_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  HWND focused_ = nullptr;  // the control to give the focus back to
  HFONT font_ = nullptr;
  HFONT help_font_ = nullptr;
  HBRUSH white_brush_ = nullptr;
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  // Messages dispatched so far, and the one in which the mode list last
  // reported a pick.
  unsigned long dispatched_ = 0;
  unsigned long picked_in_ = ~0UL;  // none yet
  // The item shown when the last pick was raised, or that SelectItem showed.
  int picked_index_ = -1;
  // A left button press began inside the help label, and is not released yet.
  bool help_pressed_ = false;
  int busy_ = 0;  // the busy scopes open, nested
  FileDialogKind dialog_kind_ = FileDialogKind::kOpenExistingFile;
  std::wstring dialog_folder_;
  std::string dialog_filter_;     // UTF-8, in the window definition's form
  std::string dialog_file_name_;  // in the program's code page
  std::string folder_path_;       // in the program's code page
  bool closed_ = false;
  int exit_status_ = 0;
  std::stop_source job_stop_;  // the running job's, asked to stop at the close
  TaskbarProgress taskbar_;
  IAccPropServices* annotations_ = nullptr;  // made at the first description
};

}  // namespace ui

#endif  // UI_WIN32_TOOLKIT_H_
