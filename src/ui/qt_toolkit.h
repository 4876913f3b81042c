// The Qt 6 Widgets backend of the toolkit: the only code of the program that
// includes Qt widgets. Texts cross to Qt through the code-page layer.
#ifndef UI_QT_TOOLKIT_H_
#define UI_QT_TOOLKIT_H_

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "ui/qt_dialogs.h"
#include "ui/qt_text.h"
#include "ui/toolkit.h"

class QApplication;
class QComboBox;
class QIcon;
class QTimer;
class QWidget;

namespace ui {

// Sets up a QApplication for the program: Qt's own texts in Chinese (zh_CN,
// whatever the system locale), Chinese number and date formats, a CJK font
// as the default interface font when one is installed, the program's icon
// and names, and no settings kept for the user (Qt's own settings, such as
// the file dialog's history, are neither read nor written). Call once, after
// the QApplication exists and before any file dialog opens.
void SetUpApplication(QApplication& application);

// The program's icon in 16, 24, 32 and 64 pixels, from the resources
// compiled into the executable; the null icon when they are missing.
QIcon ProgramIcon();

// The path given on the command line `arguments` (as QCoreApplication gives
// them: the program first), made absolute against the current folder; empty
// when there is none. Only the first one counts.
std::string PathGivenAtStart(const QStringList& arguments);

class QtToolkit final : public Toolkit {
 public:
  QtToolkit();
  ~QtToolkit() override;
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;

  void CreateMainWindow(const WindowDefinition& definition, WindowEvents events) override;
  void ShowMainWindow() override;
  int RunEventLoop() override;
  void EndProgram(int exit_status) override;
  void SetText(Control control, std::string_view text) override;
  void SetDescription(Control control, std::string_view text) override;
  void SetCaption(std::string_view text) override;
  // From GNOME's "enable-animations", as the desktop portal (on the session
  // bus) gives it when the window is created; false without an answer.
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

  // The main window; null before CreateMainWindow. For tests and start-up.
  QWidget* window() const;
  // True once the user has closed the window.
  bool closed() const { return closed_; }
  // True while a modal box or dialog is open, a wait or a job runs: the
  // window then refuses drops.
  bool busy() const { return busy_ > 0; }

 private:
  class MainWindow;
  class HelpLabelFilter;
  // Makes the toolkit busy for its lifetime.
  class BusyScope;

  void OnClosed();
  // Raises help_released: a click, a key on the help label, or F1.
  void RaiseHelp();
  // Names the controls for assistive technology as the definition says.
  void NameControls();
  // Asks the desktop portal whether animations are on, and takes the answer
  // when it comes.
  void ReadMotionSetting();
  // Gives the window the client size that makes its outer size, with the
  // frame that the window manager drew, that of the definition, as nearly as
  // the controls allow; centres it again when the size changed.
  void FitToFrame();
  QWidget* Widget(Control control) const;
  // Where the common dialogs open.
  CommonDialogPlace DialogPlace() const;
  // Widens the prompt label, as far as the Browse button, when its one line
  // of text is longer than the label.
  void FitPromptLabel();
  // A path dropped onto the window: raises path_dropped once the drop has
  // ended.
  void OnDropped(const QString& path);

  const WindowDefinition* definition_ = nullptr;
  WindowEvents events_;
  std::unique_ptr<MainWindow> window_;
  std::array<QWidget*, kControlCount> controls_{};
  QComboBox* mode_list_ = nullptr;
  QTimer* timer_ = nullptr;
  FileDialogKind dialog_kind_ = FileDialogKind::kOpenExistingFile;
  QString dialog_folder_;
  std::string dialog_filter_;       // UTF-8, in the window definition's form
  std::string dialog_file_name_;    // in the program's code page
  std::string dialog_folder_path_;  // in the program's code page
  bool closed_ = false;
  bool motion_reduced_ = false;
  int exit_status_ = 0;
  int busy_ = 0;               // the busy scopes open, nested
  std::stop_source job_stop_;  // the running job's, asked to stop at the close
};

}  // namespace ui

#endif  // UI_QT_TOOLKIT_H_
