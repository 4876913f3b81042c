// A scripted stand-in for the window toolkit, for handler tests. It keeps the
// state of every control as a real window would, replays the user's events
// (also those that arrive during a wait) and the answers of the open-file and
// folder dialogs, and records what the handlers set and showed.
#ifndef TESTS_UI_FAKE_TOOLKIT_H_
#define TESTS_UI_FAKE_TOOLKIT_H_

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/toolkit.h"

namespace ui {

// One thing the user does.
struct UserEvent {
  enum class Kind {
    kPick,
    kClickBrowse,
    kClickStart,
    kReleaseHelp,
    kTick,
    kClose,
    kDrop,
    kProgressDue,  // during a job: the time to show its progress has come
    kMeanwhile,    // something outside the window happens (a job reads on, say)
  };
  Kind kind;
  int index = -1;         // kPick: the item picked
  std::string path = {};  // kDrop: the first item dropped, in the program's code page
  std::function<void()> meanwhile = nullptr;  // kMeanwhile: what happens

  static UserEvent Pick(int index) { return {.kind = Kind::kPick, .index = index}; }
  static UserEvent ClickBrowse() { return {.kind = Kind::kClickBrowse}; }
  static UserEvent ClickStart() { return {.kind = Kind::kClickStart}; }
  static UserEvent ReleaseHelp() { return {.kind = Kind::kReleaseHelp}; }
  static UserEvent Tick() { return {.kind = Kind::kTick}; }
  static UserEvent Close() { return {.kind = Kind::kClose}; }
  static UserEvent Drop(std::string path) { return {.kind = Kind::kDrop, .path = std::move(path)}; }
  static UserEvent ProgressDue() { return {.kind = Kind::kProgressDue}; }
  static UserEvent Meanwhile(std::function<void()> what) {
    return {.kind = Kind::kMeanwhile, .meanwhile = std::move(what)};
  }
};

struct MessageBoxShown {
  std::string title;  // UTF-8
  std::string text;   // UTF-8
};

class FakeToolkit final : public Toolkit {
 public:
  // --- Script ---
  // The next run of the open-file dialog answers OK with `path` (a text in
  // the program's code page), or cancel for nullopt.
  void AnswerFileDialog(std::optional<std::string> path);
  // The next run of the folder dialog answers OK with `path`, or cancel for
  // nullopt.
  void AnswerFolderDialog(std::optional<std::string> path);
  // The next run of the open-file dialog runs out of memory (throws
  // std::bad_alloc) instead of answering.
  void RunOutOfMemoryInNextDialog() { out_of_memory_in_next_dialog_ = true; }
  // The desktop asks for less motion from now on, or no longer.
  void ReduceMotion(bool reduced) { motion_reduced_ = reduced; }
  // The thread of the next job cannot be started: RunJobProcessingEvents
  // throws std::system_error, as std::jthread does, instead of running it.
  void FailToStartNextJob() { fail_to_start_next_job_ = true; }
  // The user events that arrive during the next call of
  // WaitProcessingEvents that has no events yet; each call takes one list.
  void DuringNextWait(std::vector<UserEvent> events);
  // The events that arrive while the next job runs, in order, that has no
  // events yet; each job takes one list. A job with none runs to its end
  // undisturbed. A close asks the job to stop at once.
  void DuringNextJob(std::vector<UserEvent> events);
  // The user events that the event loop dispatches, in order, before the
  // user closes the window.
  void ScriptEventLoop(std::vector<UserEvent> events);
  // Delivers `event` now, as the window would: a click reaches only an
  // enabled control, a drop is refused while busy (inside a wait), and
  // nothing but the timer reaches a closed window.
  void Deliver(const UserEvent& event);

  // --- Records ---
  // Texts in UTF-8, and the raw bytes the handlers gave.
  std::string Text(Control control) const;
  const std::string& RawText(Control control) const;
  std::string Caption() const;
  std::string Description(Control control) const;
  bool Enabled(Control control) const;
  std::optional<Control> focus() const { return focus_; }
  const std::vector<MessageBoxShown>& message_boxes() const { return message_boxes_; }
  // Every operation of the handlers, in order, one line each, in UTF-8:
  // "text 编辑框1 = ...", "description 透明标签3 = ...", "caption ...", "disable 按钮2", "enable
  // 按钮2", "focus 组合框1", "dialog kind open-existing", "dialog folder /x", "dialog filter
  // Txt文件(*.txt)|*.txt", "dialog ok /x/a.txt", "dialog cancel", "folder dialog ok /x", "folder
  // dialog cancel", "box 错误: ...", "wait 333 begin", "wait 333 end", "job begin", "job end",
  // "shown", "closed", "end 1", "select 1", "dialog holds /x/a.txt", "folder dialog holds /x",
  // "drop refused /x".
  const std::vector<std::string>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  int dialog_runs() const { return dialog_runs_; }
  int folder_dialog_runs() const { return folder_dialog_runs_; }
  std::optional<FileDialogKind> dialog_kind() const { return dialog_kind_; }
  const std::string& dialog_folder() const { return dialog_folder_; }
  // The open-file dialog's filter, in UTF-8: the window definition's until set.
  const std::string& dialog_filter() const { return dialog_filter_; }
  bool created() const { return definition_ != nullptr; }
  bool shown() const { return shown_; }
  bool closed() const { return closed_; }
  // Whether a handler is running now (events nest inside waits).
  int depth() const { return depth_; }
  // Whether a wait or a job runs now: the backend is busy and refuses drops.
  bool busy() const { return busy_ > 0; }

  // --- Toolkit ---
  void CreateMainWindow(const WindowDefinition& definition, WindowEvents events) override;
  void ShowMainWindow() override;
  int RunEventLoop() override;
  void EndProgram(int exit_status) override;
  void SetText(Control control, std::string_view text) override;
  void SetDescription(Control control, std::string_view text) override;
  void SetCaption(std::string_view text) override;
  bool MotionReduced() override { return motion_reduced_; }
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

 private:
  std::string Name(Control control) const;
  void Log(std::string line);
  void Run(const std::function<void()>& handler);
  // Runs a dialog on its scripted `answers`: OK sets `held` and gives true.
  bool Answer(std::deque<std::optional<std::string>>& answers, const std::string& dialog,
              std::string& held);

  const WindowDefinition* definition_ = nullptr;
  WindowEvents events_;
  std::array<std::string, kControlCount> texts_;  // program's code page
  std::array<bool, kControlCount> enabled_{};
  std::array<std::string, kControlCount> descriptions_;  // program's code page
  std::string caption_;                                  // program's code page
  bool motion_reduced_ = false;
  std::optional<Control> focus_;
  int selected_index_ = -1;
  std::optional<FileDialogKind> dialog_kind_;
  std::string dialog_folder_;
  std::string dialog_filter_;  // UTF-8
  std::string dialog_file_name_;
  int dialog_runs_ = 0;
  std::deque<std::optional<std::string>> dialog_answers_;
  std::string folder_dialog_path_;
  int folder_dialog_runs_ = 0;
  std::deque<std::optional<std::string>> folder_dialog_answers_;
  std::deque<std::vector<UserEvent>> wait_events_;
  std::deque<std::vector<UserEvent>> job_events_;
  int busy_ = 0;  // nested waits and jobs running now
  std::vector<UserEvent> loop_events_;
  std::vector<MessageBoxShown> message_boxes_;
  std::vector<std::string> log_;
  bool shown_ = false;
  bool closed_ = false;
  int exit_status_ = 0;
  bool out_of_memory_in_next_dialog_ = false;
  bool fail_to_start_next_job_ = false;
  int depth_ = 0;
};

}  // namespace ui

#endif  // TESTS_UI_FAKE_TOOLKIT_H_
