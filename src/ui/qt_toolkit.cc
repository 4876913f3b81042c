#include "ui/qt_toolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "textops/codepage.h"
#include "ui/qt_controls.h"
#include "ui/qt_dialogs.h"

namespace ui {
namespace {

// The CJK font installed with the program (Debian package fonts-wqy-microhei).
constexpr auto kCjkFamily = u"WenQuanYi Micro Hei";

// The first item of a drag as a local path, without a trailing separator;
// empty when it is not a local file or folder.
QString FirstLocalPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
  return QDir::cleanPath(urls.first().toLocalFile());
}

// True for a key that shows the next help page on the help label: Space,
// Enter or Page Down, without a modifier.
bool TurnsThePage(const QKeyEvent& key) {
  if (key.modifiers() & ~Qt::KeypadModifier) return false;
  switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

// A value that the desktop portal read gives: a variant, in a variant for
// portals older than version 2.
QVariant Unwrapped(QVariant value) {
  while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

}  // namespace

class QtToolkit::BusyScope {
 public:
  explicit BusyScope(QtToolkit& toolkit) : toolkit_(toolkit) { ++toolkit_.busy_; }
  ~BusyScope() { --toolkit_.busy_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  QtToolkit& toolkit_;
};

// The main window: reports its closing and the frame it got, and takes a
// file or folder dropped onto it unless the toolkit is busy.
class QtToolkit::MainWindow final : public QWidget {
 public:
  explicit MainWindow(QtToolkit& toolkit) : toolkit_(toolkit) { setAcceptDrops(true); }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override { AcceptIfTaken(*event); }
  void dragMoveEvent(QDragMoveEvent* event) override { AcceptIfTaken(*event); }
  void dropEvent(QDropEvent* event) override {
    if (!AcceptIfTaken(*event)) return;
    toolkit_.OnDropped(FirstLocalPath(event->mimeData()));
  }
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted()) toolkit_.OnClosed();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    toolkit_.FitToFrame();
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    toolkit_.FitToFrame();
  }

 private:
  // Accepts `event` as a copy when the window takes its first item now;
  // otherwise refuses it, and the cursor shows that.
  bool AcceptIfTaken(QDropEvent& event) {
    if (toolkit_.busy() || toolkit_.closed() || FirstLocalPath(event.mimeData()).isEmpty() ||
        !(event.possibleActions() & Qt::CopyAction)) {
      event.ignore();
      return false;
    }
    event.setDropAction(Qt::CopyAction);  // never a move: the dropped file stays where it is
    event.accept();
    return true;
  }

  QtToolkit& toolkit_;
};

// Raises the help label's event when the left button is released over it,
// and for Space, Enter and Page Down while it has the keyboard focus.
class QtToolkit::HelpLabelFilter final : public QObject {
 public:
  HelpLabelFilter(QtToolkit& toolkit, QObject* parent) : QObject(parent), toolkit_(toolkit) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* label = static_cast<QWidget*>(watched);
      if (mouse->button() == Qt::LeftButton &&
          label->rect().contains(mouse->position().toPoint())) {
        toolkit_.RaiseHelp();
      }
    } else if (event->type() == QEvent::KeyPress && TurnsThePage(*static_cast<QKeyEvent*>(event))) {
      toolkit_.RaiseHelp();
      return true;
    }
    return false;
  }

 private:
  QtToolkit& toolkit_;
};

std::string PathGivenAtStart(const QStringList& arguments) {
  if (arguments.size() < 2 || arguments.at(1).isEmpty()) return {};
  return FromQString(QDir::cleanPath(QFileInfo(arguments.at(1)).absoluteFilePath()));
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 64}) {
    const QString path = QStringLiteral(":/icons/tabulon-forge-%1.png").arg(size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon;
}

void SetUpApplication(QApplication& application) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  auto* translator = new QTranslator(&application);
  if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
  const QString cjk_family = QString::fromUtf16(kCjkFamily);
  if (QFontDatabase::families().contains(cjk_family)) {
    QFont font = QApplication::font();
    font.setFamilies({cjk_family});
    QApplication::setFont(font);
  }
  QApplication::setWindowIcon(ProgramIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("tabulon-forge"));
  // The program keeps no settings. Qt's file dialog would keep its history,
  // last folder and view in the user's QtProject.conf: point Qt's settings of
  // the user at a folder that can never exist (none can be made inside
  // /dev/null, not even by root), so they are neither read nor written.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/settings"));
  }
}

QtToolkit::QtToolkit() = default;

QtToolkit::~QtToolkit() = default;

QWidget* QtToolkit::window() const { return window_.get(); }

QWidget* QtToolkit::Widget(Control control) const { return controls_[static_cast<int>(control)]; }

void QtToolkit::CreateMainWindow(const WindowDefinition& definition, WindowEvents events) {
  definition_ = &definition;
  events_ = std::move(events);
  dialog_filter_ = definition.dialog_filter;
  window_ = std::make_unique<MainWindow>(*this);
  window_->setObjectName(FromUtf8(definition.name));
  // A caption, a system menu and a close button; no minimize, no maximize.
  window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  window_->setWindowTitle(FromUtf8(definition.caption));
  // Assistive technology keeps this name while the caption moves.
  window_->setAccessibleName(FromUtf8(definition.caption));
  window_->setWindowIcon(ProgramIcon());
  window_->setFixedSize(definition.width, definition.height);

  for (const ControlDefinition& row : definition.controls) {
    controls_[static_cast<int>(row.control)] = CreateControl(row, definition, window_.get());
  }
  mode_list_ = static_cast<QComboBox*>(Widget(Control::kModeList));
  QObject::connect(mode_list_, &QComboBox::activated, window_.get(), [this](int) {
    if (events_.item_picked) events_.item_picked();
  });
  QObject::connect(static_cast<QAbstractButton*>(Widget(Control::kBrowseButton)),
                   &QAbstractButton::clicked, window_.get(), [this] {
                     if (events_.browse_clicked) events_.browse_clicked();
                   });
  QObject::connect(static_cast<QAbstractButton*>(Widget(Control::kStartButton)),
                   &QAbstractButton::clicked, window_.get(), [this] {
                     if (events_.start_clicked) events_.start_clicked();
                   });
  QWidget* help_label = Widget(Control::kHelpLabel);
  help_label->installEventFilter(new HelpLabelFilter(*this, help_label));
  auto* next_page = new QShortcut(QKeySequence(Qt::Key_F1), window_.get());
  QObject::connect(next_page, &QShortcut::activated, window_.get(), [this] { RaiseHelp(); });
  // Tab moves the focus among the mode list, the two buttons and the help
  // label; a click leaves the help label without it, as other labels.
  for (Control control : {Control::kPromptLabel, Control::kPathBox, Control::kNoticeLabel}) {
    Widget(control)->setFocusPolicy(Qt::NoFocus);
  }
  help_label->setFocusPolicy(Qt::TabFocus);
  QWidget::setTabOrder(mode_list_, Widget(Control::kBrowseButton));
  QWidget::setTabOrder(Widget(Control::kBrowseButton), Widget(Control::kStartButton));
  QWidget::setTabOrder(Widget(Control::kStartButton), help_label);
  NameControls();
  ReadMotionSetting();
  FitHelpLabelFont(Widget(Control::kHelpLabel));
  FitPromptLabel();

  timer_ = new QTimer(window_.get());
  timer_->setObjectName(FromUtf8(definition.timer_name));
  timer_->setTimerType(Qt::PreciseTimer);
  timer_->setInterval(definition.timer_period_ms);
  QObject::connect(timer_, &QTimer::timeout, window_.get(), [this] {
    if (events_.timer_ticked) events_.timer_ticked();
  });
  timer_->start();
}

void QtToolkit::RaiseHelp() {
  if (events_.help_released) events_.help_released();
}

void QtToolkit::NameControls() {
  for (const AccessibleName& naming : definition_->accessible_names) {
    if (naming.label) {
      static_cast<QLabel*>(Widget(*naming.label))->setBuddy(Widget(naming.control));
    } else {
      Widget(naming.control)->setAccessibleName(FromUtf8(naming.name));
    }
  }
}

void QtToolkit::ReadMotionSetting() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage read = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"),
      QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
  // Asked without waiting: the caption moves until the answer says otherwise.
  auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(read), window_.get());
  QObject::connect(answer, &QDBusPendingCallWatcher::finished, window_.get(),
                   [this](QDBusPendingCallWatcher* call) {
                     const QDBusPendingReply<QVariant> reply = *call;
                     const QVariant enabled =
                         reply.isValid() ? Unwrapped(reply.value()) : QVariant();
                     if (enabled.metaType() == QMetaType::fromType<bool>()) {
                       motion_reduced_ = !enabled.toBool();
                     }
                     call->deleteLater();
                   });
}

void QtToolkit::FitPromptLabel() {
  auto* label = static_cast<QLabel*>(Widget(Control::kPromptLabel));
  const ControlDefinition& row = DefinitionOf(*definition_, Control::kPromptLabel);
  const int room = DefinitionOf(*definition_, Control::kBrowseButton).left - row.left;
  const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
  label->resize(std::clamp(needed, row.width, std::max(row.width, room)), row.height);
}

void QtToolkit::OnDropped(const QString& path) {
  // Taken once the drop has ended, so that the box a handler shows does not
  // hold the program that the item came from.
  QTimer::singleShot(0, window_.get(), [this, path] {
    if (!busy() && !closed_ && events_.path_dropped) events_.path_dropped(FromQString(path));
  });
}

void QtToolkit::FitToFrame() {
  if (!window_ || !definition_ || closed_) return;
  QWindow* handle = window_->windowHandle();
  if (!handle || !window_->isVisible()) return;
  // The controls must stay whole, whatever frame the window manager draws.
  QSize needed(0, 0);
  for (const ControlDefinition& row : definition_->controls) {
    needed = needed.expandedTo(QSize(row.left + row.width, row.top + row.height));
  }
  const QMargins frame = handle->frameMargins();
  const QSize client = QSize(definition_->width - frame.left() - frame.right(),
                             definition_->height - frame.top() - frame.bottom())
                           .expandedTo(needed);
  if (client == window_->size()) return;
  window_->setFixedSize(client);
  const QRect screen = window_->screen()->geometry();
  window_->move(screen.x() + (screen.width() - definition_->width) / 2,
                screen.y() + (screen.height() - definition_->height) / 2);
}

void QtToolkit::ShowMainWindow() {
  const QRect screen = window_->screen()->geometry();
  window_->move(screen.x() + (screen.width() - definition_->width) / 2,
                screen.y() + (screen.height() - definition_->height) / 2);
  window_->show();
}

int QtToolkit::RunEventLoop() {
  if (!closed_) QApplication::exec();
  return exit_status_;
}

void QtToolkit::EndProgram(int exit_status) {
  exit_status_ = exit_status;
  if (!closed_) window_->close();
  QCoreApplication::exit(exit_status);  // also with another window still open
}

void QtToolkit::OnClosed() {
  closed_ = true;
  timer_->stop();  // closing destroys the timer in the window definition
  job_stop_.request_stop();
}

void QtToolkit::SetText(Control control, std::string_view text) {
  QWidget* widget = Widget(control);
  const QString qt_text = ToQString(text);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(qt_text);
    if (control == Control::kPromptLabel) FitPromptLabel();
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(qt_text);
    edit->setCursorPosition(0);  // show the start of a long path
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(qt_text);
  }
}

void QtToolkit::SetDescription(Control control, std::string_view text) {
  Widget(control)->setAccessibleDescription(ToQString(text));
}

void QtToolkit::SetCaption(std::string_view text) { window_->setWindowTitle(ToQString(text)); }

void QtToolkit::SetEnabled(Control control, bool enabled) { Widget(control)->setEnabled(enabled); }

void QtToolkit::SetFocus(Control control) { Widget(control)->setFocus(Qt::OtherFocusReason); }

int QtToolkit::SelectedIndex() { return mode_list_->currentIndex(); }

int QtToolkit::ItemValue(int index) {
  if (index < 0 || index >= mode_list_->count()) return -1;
  return mode_list_->itemData(index).toInt();
}

void QtToolkit::SetFileDialogKind(FileDialogKind kind) { dialog_kind_ = kind; }

void QtToolkit::SetFileDialogFolder(std::string_view folder) { dialog_folder_ = ToQString(folder); }

void QtToolkit::SetFileDialogFilter(std::string_view filter) {
  dialog_filter_ = textops::TextToUtf8(filter);
}

bool QtToolkit::RunFileDialog() {
  if (closed_) return false;
  const BusyScope busy(*this);
  return ExecFileDialog(DialogPlace(), dialog_kind_, dialog_filter_, dialog_file_name_);
}

std::string QtToolkit::FileDialogFileName() { return dialog_file_name_; }

bool QtToolkit::RunFolderDialog() {
  if (closed_) return false;
  const BusyScope busy(*this);
  return ExecFolderDialog(DialogPlace(), dialog_folder_path_);
}

CommonDialogPlace QtToolkit::DialogPlace() const {
  return {.parent = window_.get(), .name = definition_->dialog_name, .folder = dialog_folder_};
}

std::string QtToolkit::FolderDialogPath() { return dialog_folder_path_; }

void QtToolkit::ShowMessageBox(std::string_view text, std::string_view title) {
  if (closed_) return;  // the window is gone, and nobody to tell
  const BusyScope busy(*this);
  ExecMessageBox(window_.get(), text, title);
}

void QtToolkit::WaitProcessingEvents(int milliseconds) {
  const BusyScope busy(*this);
  QElapsedTimer clock;
  clock.start();
  // Wakes the dispatcher when the time is up, so the wait does not sleep
  // past it; the events of the window are dispatched meanwhile.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  while (!clock.hasExpired(milliseconds)) {
    wake.start(static_cast<int>(milliseconds + 1 - clock.elapsed()));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void QtToolkit::SelectItem(int index) { mode_list_->setCurrentIndex(index); }

void QtToolkit::HoldFileDialogFileName(std::string_view path) { dialog_file_name_ = path; }

void QtToolkit::HoldFolderDialogPath(std::string_view path) { dialog_folder_path_ = path; }

void QtToolkit::RunJobProcessingEvents(const std::function<void(std::stop_token)>& job,
                                       const conversion::JobProgress& progress,
                                       const std::function<void(int percent)>& show_progress) {
  const BusyScope busy(*this);
  QObject waker;  // the worker's word that the job has ended wakes the dispatcher
  std::atomic<bool> ended{false};
  QTimer progress_timer;
  progress_timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&progress_timer, &QTimer::timeout, &progress_timer, [&] {
    progress_timer.setInterval(kProgressPeriodMilliseconds);
    const int percent = PercentDone(progress);
    if (!closed_ && percent >= 0) show_progress(percent);
  });
  progress_timer.start(kFirstProgressMilliseconds);
  {
    std::jthread worker([&](std::stop_token stop) {
      job(std::move(stop));
      ended = true;
      QMetaObject::invokeMethod(
          &waker, [] {}, Qt::QueuedConnection);
    });
    const std::stop_source outer_stop = std::exchange(job_stop_, worker.get_stop_source());
    if (closed_) worker.request_stop();
    while (!ended) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    job_stop_ = outer_stop;
  }
}

}  // namespace ui
