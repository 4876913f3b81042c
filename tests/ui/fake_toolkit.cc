/*
 * Implements Toolkit for handler tests. It keeps each control's text, description and enabled flag
 * in arrays indexed by Control, serves dialog answers and event lists from queues that the test
 * fills beforehand, and appends one UTF-8 log line per operation. Every user event goes through
 * Deliver, which applies the window's rules before calling a handler. Waits and jobs each take one
 * queued event list and raise busy_ while delivering it, so drops are refused then.
 * CreateMainWindow must run first, because Deliver asserts a definition and Name and ItemValue
 * read it.
 */
#include "fake_toolkit.h"

#include <gtest/gtest.h>

#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "textops/codepage.h"

namespace ui {

void FakeToolkit::AnswerFileDialog(std::optional<std::string> path) {
  dialog_answers_.push_back(std::move(path));
}

void FakeToolkit::AnswerFolderDialog(std::optional<std::string> path) {
  folder_dialog_answers_.push_back(std::move(path));
}

void FakeToolkit::DuringNextWait(std::vector<UserEvent> events) {
  wait_events_.push_back(std::move(events));
}

void FakeToolkit::DuringNextJob(std::vector<UserEvent> events) {
  job_events_.push_back(std::move(events));
}

// Replaces any earlier script rather than appending to it.
void FakeToolkit::ScriptEventLoop(std::vector<UserEvent> events) {
  loop_events_ = std::move(events);
}

// A failed ASSERT returns from here without running anything. depth_ counts the handlers that are
// running, so a test can see an event nested inside a wait.
void FakeToolkit::Run(const std::function<void()>& handler) {
  ASSERT_TRUE(handler) << "an event without a handler";
  ++depth_;
  handler();
  --depth_;
}

// The checks run in this order: kMeanwhile runs even after a close, a tick reaches only an open
// window, and every other event is dropped once the window is closed.
void FakeToolkit::Deliver(const UserEvent& event) {
  ASSERT_NE(definition_, nullptr) << "an event before the window exists";
  if (event.kind == UserEvent::Kind::kMeanwhile) {
    event.meanwhile();  // also with the window closed
    return;
  }
  if (event.kind == UserEvent::Kind::kTick) {
    if (!closed_) Run(events_.timer_ticked);  // closing stops the timer
    return;
  }
  if (closed_) return;
  switch (event.kind) {
    case UserEvent::Kind::kPick:
      // A pick on a disabled list is ignored. The index must lie inside the definition's mode
      // items.
      if (!enabled_[static_cast<int>(Control::kModeList)]) return;
      ASSERT_GE(event.index, 0);
      ASSERT_LT(event.index, static_cast<int>(definition_->mode_items.size()));
      selected_index_ = event.index;  // the pick takes effect first
      Run(events_.item_picked);
      return;
    case UserEvent::Kind::kClickBrowse:
      if (enabled_[static_cast<int>(Control::kBrowseButton)]) Run(events_.browse_clicked);
      return;
    case UserEvent::Kind::kClickStart:
      if (enabled_[static_cast<int>(Control::kStartButton)]) Run(events_.start_clicked);
      return;
    case UserEvent::Kind::kReleaseHelp:
      Run(events_.help_released);
      return;
    // Closing calls no handler. It only sets the flag that RunEventLoop and a running job check.
    case UserEvent::Kind::kClose:
      closed_ = true;
      Log("closed");
      return;
    case UserEvent::Kind::kDrop:
      // While a wait or a job runs, the drop is logged and refused. Otherwise its handler runs as
      // Run does, with the dropped path as its argument.
      if (busy()) {
        Log("drop refused " + textops::TextToUtf8(event.path));
        return;
      }
      ASSERT_TRUE(events_.path_dropped) << "a drop without a handler";
      ++depth_;
      events_.path_dropped(event.path);
      --depth_;
      return;
    case UserEvent::Kind::kMeanwhile:
    case UserEvent::Kind::kTick:
    case UserEvent::Kind::kProgressDue:  // only a job's wait shows progress
      return;
  }
}

std::string FakeToolkit::Text(Control control) const {
  return textops::TextToUtf8(RawText(control));
}

const std::string& FakeToolkit::RawText(Control control) const {
  return texts_[static_cast<int>(control)];
}

std::string FakeToolkit::Caption() const { return textops::TextToUtf8(caption_); }

std::string FakeToolkit::Description(Control control) const {
  return textops::TextToUtf8(descriptions_[static_cast<int>(control)]);
}

bool FakeToolkit::Enabled(Control control) const { return enabled_[static_cast<int>(control)]; }

std::string FakeToolkit::Name(Control control) const {
  return std::string(DefinitionOf(*definition_, control).name);
}

void FakeToolkit::Log(std::string line) { log_.push_back(std::move(line)); }

// Keeps a pointer to `definition`, so the definition must outlive this object. Controls that the
// definition lists get their text, converted from UTF-8, and their enabled flag; any other control
// keeps empty text and stays disabled.
void FakeToolkit::CreateMainWindow(const WindowDefinition& definition, WindowEvents events) {
  ASSERT_EQ(definition_, nullptr) << "the window is created once";
  definition_ = &definition;
  events_ = std::move(events);
  for (const ControlDefinition& row : definition.controls) {
    texts_[static_cast<int>(row.control)] = textops::Utf8ToText(row.text);
    enabled_[static_cast<int>(row.control)] = row.enabled;
  }
  caption_ = textops::Utf8ToText(definition.caption);
  dialog_filter_ = definition.dialog_filter;
}

void FakeToolkit::ShowMainWindow() {
  shown_ = true;
  Log("shown");
}

// Stops early once a handler closes the window or ends the program. If the script runs out first
// it delivers a close, so the loop always ends. The status is 0 unless EndProgram set it.
int FakeToolkit::RunEventLoop() {
  for (const UserEvent& event : loop_events_) {
    if (closed_) break;
    Deliver(event);
  }
  if (!closed_) Deliver(UserEvent::Close());
  return exit_status_;
}

// Also marks the window closed, so the event loop stops after the current event.
void FakeToolkit::EndProgram(int exit_status) {
  exit_status_ = exit_status;
  closed_ = true;
  Log("end " + std::to_string(exit_status));
}

void FakeToolkit::SetText(Control control, std::string_view text) {
  texts_[static_cast<int>(control)] = std::string(text);
  Log("text " + Name(control) + " = " + textops::TextToUtf8(text));
}

void FakeToolkit::SetDescription(Control control, std::string_view text) {
  descriptions_[static_cast<int>(control)] = std::string(text);
  Log("description " + Name(control) + " = " + textops::TextToUtf8(text));
}

void FakeToolkit::SetCaption(std::string_view text) {
  caption_ = std::string(text);
  Log("caption " + textops::TextToUtf8(text));
}

void FakeToolkit::SetEnabled(Control control, bool enabled) {
  enabled_[static_cast<int>(control)] = enabled;
  Log((enabled ? "enable " : "disable ") + Name(control));
}

void FakeToolkit::SetFocus(Control control) {
  focus_ = control;
  Log("focus " + Name(control));
}

int FakeToolkit::SelectedIndex() { return selected_index_; }

// Out-of-range indexes, -1 included, give -1.
int FakeToolkit::ItemValue(int index) {
  if (index < 0 || index >= static_cast<int>(definition_->mode_items.size())) return -1;
  return definition_->mode_items[index].value;
}

void FakeToolkit::SetFileDialogKind(FileDialogKind kind) {
  dialog_kind_ = kind;
  Log("dialog kind open-existing");
}

void FakeToolkit::SetFileDialogFolder(std::string_view folder) {
  dialog_folder_ = std::string(folder);
  Log("dialog folder " + textops::TextToUtf8(folder));
}

void FakeToolkit::SetFileDialogFilter(std::string_view filter) {
  dialog_filter_ = textops::TextToUtf8(filter);
  Log("dialog filter " + dialog_filter_);
}

// The run is counted even when it throws. std::exchange clears the flag, so only one run runs out
// of memory.
bool FakeToolkit::RunFileDialog() {
  ++dialog_runs_;
  if (std::exchange(out_of_memory_in_next_dialog_, false)) throw std::bad_alloc();
  return Answer(dialog_answers_, "dialog", dialog_file_name_);
}

std::string FakeToolkit::FileDialogFileName() { return dialog_file_name_; }

bool FakeToolkit::RunFolderDialog() {
  ++folder_dialog_runs_;
  return Answer(folder_dialog_answers_, "folder dialog", folder_dialog_path_);
}

std::string FakeToolkit::FolderDialogPath() { return folder_dialog_path_; }

// An unscripted run fails the test but goes on as a cancel. A cancel leaves `held` as it was.
bool FakeToolkit::Answer(std::deque<std::optional<std::string>>& answers, const std::string& dialog,
                         std::string& held) {
  EXPECT_FALSE(answers.empty()) << "the " << dialog << " opened with no answer scripted";
  if (answers.empty()) return false;
  std::optional<std::string> answer = std::move(answers.front());
  answers.pop_front();
  if (!answer) {
    Log(dialog + " cancel");
    return false;
  }
  held = *answer;
  Log(dialog + " ok " + textops::TextToUtf8(*answer));
  return true;
}

void FakeToolkit::ShowMessageBox(std::string_view text, std::string_view title) {
  message_boxes_.push_back({textops::TextToUtf8(title), textops::TextToUtf8(text)});
  Log("box " + message_boxes_.back().title + ": " + message_boxes_.back().text);
}

// Each wait takes only one queued list, and begin and end are logged even when none is queued.
// busy_ is raised around the delivery, so a drop inside the wait is refused.
void FakeToolkit::WaitProcessingEvents(int milliseconds) {
  Log("wait " + std::to_string(milliseconds) + " begin");
  if (!wait_events_.empty()) {
    const std::vector<UserEvent> events = std::move(wait_events_.front());
    wait_events_.pop_front();
    ++busy_;
    for (const UserEvent& event : events) Deliver(event);
    --busy_;
  }
  Log("wait " + std::to_string(milliseconds) + " end");
}

void FakeToolkit::SelectItem(int index) {
  selected_index_ = index;
  Log("select " + std::to_string(index));
}

void FakeToolkit::HoldFileDialogFileName(std::string_view path) {
  dialog_file_name_ = std::string(path);
  Log("dialog holds " + textops::TextToUtf8(path));
}

void FakeToolkit::HoldFolderDialogPath(std::string_view path) {
  folder_dialog_path_ = std::string(path);
  Log("folder dialog holds " + textops::TextToUtf8(path));
}

// When told to fail, throws before busy_ is raised or any thread starts. The job runs on its own
// thread while the scripted events are delivered here. A close, before the job starts or after any
// event, asks the job to stop. A progress event shows the percent only while the window is open
// and PercentDone is not negative. join blocks until the job returns, and only then are busy_
// lowered and "job end" logged.
void FakeToolkit::RunJobProcessingEvents(const std::function<void(std::stop_token)>& job,
                                         const conversion::JobProgress& progress,
                                         const std::function<void(int percent)>& show_progress) {
  Log("job begin");
  if (std::exchange(fail_to_start_next_job_, false)) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  ++busy_;
  std::jthread worker(job);
  if (closed_) worker.request_stop();
  std::vector<UserEvent> events;
  if (!job_events_.empty()) {
    events = std::move(job_events_.front());
    job_events_.pop_front();
  }
  for (const UserEvent& event : events) {
    if (event.kind == UserEvent::Kind::kProgressDue) {
      if (!closed_ && PercentDone(progress) >= 0) show_progress(PercentDone(progress));
    } else {
      Deliver(event);
    }
    if (closed_) worker.request_stop();
  }
  worker.join();
  --busy_;
  Log("job end");
}

}  // namespace ui
