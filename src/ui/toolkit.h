// The window toolkit as the handlers see it: exactly the operations that the
// main window needs. The Qt backend (qt_toolkit.h)
// implements it for the program; a scripted fake implements it for tests.
//
// Every text that crosses this interface is a text in the program's code page
// (textops/text.h); a backend converts at its own boundary.
#ifndef UI_TOOLKIT_H_
#define UI_TOOLKIT_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "conversion/job_settings.h"
#include "ui/window_definition.h"

namespace ui {

// The events of the window definition, bound to the handlers. A backend runs
// them on the user-interface thread, one at a time or nested inside a wait.
struct WindowEvents {
  std::function<void()> item_picked;  // 组合框1: an item picked, also the one already selected
  std::function<void()> browse_clicked;  // 按钮1 clicked
  std::function<void()> start_clicked;   // 按钮2 clicked
  // 透明标签3: left mouse button released over it (pressed there too), or
  // Space, Enter or Page Down on it, or F1 anywhere in the window
  std::function<void()> help_released;
  std::function<void()> timer_ticked;  // 时钟1: one period has passed
  // A file or folder dropped onto the window: the full path of its first
  // item. Never raised while the backend is busy (a modal box or dialog
  // open, or inside a wait): the drop is refused, and the cursor says so.
  std::function<void(const std::string& path)> path_dropped = {};
};

// The kinds of the open-file dialog. The program uses only one.
enum class FileDialogKind { kOpenExistingFile };

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Creates the main window hidden, with the controls, texts and states of
  // `definition`, and binds `events`. The timer starts counting, but no event
  // is handled before RunEventLoop. Called once.
  virtual void CreateMainWindow(const WindowDefinition& definition, WindowEvents events) = 0;
  // Shows the window created by CreateMainWindow.
  virtual void ShowMainWindow() = 0;
  // Dispatches events until the window has been closed; returns the exit
  // status for the program (0 after a normal close).
  virtual int RunEventLoop() = 0;
  // Closes the window as the user would, and makes RunEventLoop end with
  // `exit_status`. For a handler that cannot go on.
  virtual void EndProgram(int exit_status) = 0;

  // Sets the text of a label or of the path box.
  virtual void SetText(Control control, std::string_view text) = 0;
  // Sets the description of a control, which assistive technology reads
  // after its name (the help label's page number, say).
  virtual void SetDescription(Control control, std::string_view text) = 0;
  // Sets the caption of the main window. Its name for assistive technology
  // stays the definition's caption.
  virtual void SetCaption(std::string_view text) = 0;
  // True while the desktop asks for less motion (its animations turned off).
  virtual bool MotionReduced() = 0;
  virtual void SetEnabled(Control control, bool enabled) = 0;
  // Gives `control` the keyboard focus.
  virtual void SetFocus(Control control) = 0;

  // Mode list: the index of the selected item, -1 when none is selected.
  virtual int SelectedIndex() = 0;
  // Mode list: the value of the item at `index`; -1 for an index outside the
  // items.
  virtual int ItemValue(int index) = 0;

  // Open-file dialog: its kind and its initial folder.
  virtual void SetFileDialogKind(FileDialogKind kind) = 0;
  virtual void SetFileDialogFolder(std::string_view folder) = 0;
  // Open-file dialog: its filter, in the "description|pattern" form of the
  // window definition (but a text in the program's code page); the
  // definition's dialog_filter until set.
  virtual void SetFileDialogFilter(std::string_view filter) = 0;
  // Runs the open-file dialog modally. OK gives true, and FileDialogFileName
  // then gives the chosen full path; cancel gives false and leaves the held
  // file name as it was.
  virtual bool RunFileDialog() = 0;
  // The full path of the last file chosen with OK; empty before the first.
  virtual std::string FileDialogFileName() = 0;
  // Runs the folder dialog modally (choose an existing folder), starting in the folder given
  // to SetFileDialogFolder, or with the last folder chosen with OK selected, as the open-file
  // dialog holds its file. OK gives true, and FolderDialogPath then gives the chosen folder;
  // cancel gives false and leaves the held folder as it was.
  virtual bool RunFolderDialog() = 0;
  // The last folder chosen with OK; empty before the first.
  virtual std::string FolderDialogPath() = 0;

  // Shows `text` under `title` in a message box with one OK button and no
  // icon, owned by the main window and modal to it; returns once it has been
  // closed.
  virtual void ShowMessageBox(std::string_view text, std::string_view title) = 0;

  // Returns once a little more than `milliseconds` have passed since the
  // call, dispatching pending events all the while, so that other handlers
  // can run inside the wait. Does not return early, not even when the window
  // is closed meanwhile.
  virtual void WaitProcessingEvents(int milliseconds) = 0;

  // Mode list: selects the item at `index` as a pick would show it, without
  // raising item_picked.
  virtual void SelectItem(int index) = 0;
  // Makes the open-file dialog hold `path` as if chosen with OK:
  // FileDialogFileName gives it, and the next run offers it.
  virtual void HoldFileDialogFileName(std::string_view path) = 0;
  // Makes the folder dialog hold `path` as if chosen with OK.
  virtual void HoldFolderDialogPath(std::string_view path) = 0;
  // Runs `job` on a worker thread and returns once it has ended, dispatching
  // events all the while as WaitProcessingEvents does; the window counts as
  // busy meanwhile (it refuses a drop). From about half a second into the
  // job on, a few times a second, it calls `show_progress` with
  // PercentDone(progress) and shows the same on the taskbar button where the
  // platform has one; the taskbar is cleared at the end. When the window is
  // closed meanwhile (or was closed before), it asks the job to stop through
  // the job's stop token and still waits for it to end.
  virtual void RunJobProcessingEvents(const std::function<void(std::stop_token)>& job,
                                      const conversion::JobProgress& progress,
                                      const std::function<void(int percent)>& show_progress) = 0;
};

// How far `progress` has got in percent, 0 to 100, rounded down; -1 while
// its total is not known yet.
inline int PercentDone(const conversion::JobProgress& progress) {
  const uint64_t total = progress.total.load();
  if (total == 0) return -1;
  const uint64_t done = std::min(progress.done.load(), total);
  return static_cast<int>(done * 100 / total);
}

// How soon a job shows its progress first, and then how often.
inline constexpr int kFirstProgressMilliseconds = 500;
inline constexpr int kProgressPeriodMilliseconds = 250;

}  // namespace ui

#endif  // UI_TOOLKIT_H_
