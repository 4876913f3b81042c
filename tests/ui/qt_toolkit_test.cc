// The Qt backend under QT_QPA_PLATFORM=offscreen: the window built from its
// definition (controls found by object name), the events it raises, the
// message box and the open-file and folder dialogs (closed by the test), the wait, and
// the timer and the help label with the real handlers bound.
#include "ui/qt_toolkit.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "support/slow_files.h"
#include "support/temp_dir.h"
#include "textops/codepage.h"
#include "textops/files.h"
#include "ui/handlers.h"
#include "ui/help_pages.h"
#include "ui/program.h"
#include "ui/window_definition.h"

namespace ui {
namespace {

// Builds a QString from a UTF-8 view with an explicit length, so the view need not end in a null
// byte; the size is cast to qsizetype, the type QString::fromUtf8 takes.
QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Turns UTF-8 into the program's internal text with textops::Utf8ToText. Each text the tests pass
// to the toolkit's setters goes through here, and the widgets are then compared with the UTF-8
// literal, so every such check covers the conversion in both directions.
std::string Internal(std::string_view utf8) { return textops::Utf8ToText(utf8); }

// Runs `inspect` on the modal widget (message box or dialog) as soon as one
// is open; it must close it. A failing check returns from `inspect` early,
// with the modal still open: then it is closed here, so that the test fails
// at once instead of hanging in the modal.
void WhenModalOpens(std::function<void(QWidget*)> inspect) {
  // The timer is made on the heap with no parent because it must outlive this function. The
  // blocking call the test makes next runs its own event loop, and only that loop fires the timer.
  // Once the timer finds the modal it stops and frees itself with deleteLater.
  auto* poll = new QTimer;
  // Polls every 10 ms. Ticks that find no modal, or one not yet visible, do nothing, so `inspect`
  // only ever sees a shown widget.
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, inspect = std::move(inspect)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Stopped before `inspect` runs because `inspect` may spin the event loop (QTRY, mouse
    // clicks). Without the stop, a second tick could call `inspect` again on the same modal.
    poll->stop();
    poll->deleteLater();
    inspect(modal);
    // QVERIFY and QCOMPARE inside `inspect` only return from the lambda. Closing the still-visible
    // modal here makes the blocked call return, so the test slot can report its failure.
    if (QTest::currentTestFailed() && modal->isVisible()) modal->close();
  });
  poll->start();
}

// Counts the events that the window raises.
struct Counts {
  // Every counter starts at zero through init and is raised only by the matching callback from
  // CountingEvents; the slots compare them after driving the widgets.
  int picked = 0;
  int browse = 0;
  int start = 0;
  int help = 0;
  int ticks = 0;
  // Drops are appended in arrival order, so front() holds the first drop and back() the latest.
  std::vector<std::string> dropped;  // the paths, in the program's code page
};

// Each callback captures `counts` by reference, so `counts` must outlive the returned events. That
// holds for the fixture's counts_, because cleanup destroys toolkit_, which keeps the callbacks.
WindowEvents CountingEvents(Counts& counts) {
  return WindowEvents{
      .item_picked = [&counts] { ++counts.picked; },
      .browse_clicked = [&counts] { ++counts.browse; },
      .start_clicked = [&counts] { ++counts.start; },
      .help_released = [&counts] { ++counts.help; },
      .timer_ticked = [&counts] { ++counts.ticks; },
      .path_dropped = [&counts](const std::string& path) { counts.dropped.push_back(path); },
  };
}

// Drags `paths` (local files) over `target` (the window or one of its
// controls) and drops them; true when the drag and the drop were accepted, as
// a copy.
bool DragAndDrop(QWidget* target, const QStringList& paths) {
  // The mime data stays on the stack. Both events only point to it, and neither outlives this
  // function.
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data.setUrls(urls);
  // The point is relative to `target`, and the enter and drop events use the same one.
  const QPoint point(5, 5);
  // Offering both copy and move lets the last line see which one the window chose. The function
  // counts a drop as accepted only when the window settled on copy.
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
  QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  // A refused enter means no drop follows, as in a real drag. This is how the busy checks further
  // down see the window refuse.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  // True only when the drop was accepted and its action is copy. A move, even an accepted one,
  // gives false.
  return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

}  // namespace

// The slots share one fixture, but init builds a fresh toolkit and window before each slot and
// each data row, and cleanup destroys them. No window, focus or count carries over from one slot
// to the next.
class QtToolkitTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QtToolkit> toolkit_;
  Counts counts_;

  // The toolkit's top-level widget. controlTable checks that every control is a direct child of
  // it.
  QWidget* Window() const { return toolkit_->window(); }
  template <typename T>
  T* Find(std::string_view name) const {
    // findChild searches all descendants by object name and returns null when no object has that
    // name or its type is not T. The object names are the names in the window definition, which is
    // how each slot finds a control.
    return Window()->findChild<T*>(Utf8(name));
  }

 private slots:
  // The window is created here but not shown; slots that need it on screen call ShowMainWindow and
  // wait for exposure or activation.
  void init() {
    // The counts are cleared before CountingEvents binds new callbacks to counts_.
    counts_ = Counts{};
    toolkit_ = std::make_unique<QtToolkit>();
    toolkit_->CreateMainWindow(MainWindowDefinition(), CountingEvents(counts_));
  }
  void cleanup() { toolkit_.reset(); }

  // One row per control in the definition, named after it. The row carries the control's enum
  // value, and controlTable uses that value as an index into the same table, so each control's
  // enum value must equal its position there.
  void controlTable_data() {
    QTest::addColumn<int>("row");
    for (const ControlDefinition& row : MainWindowDefinition().controls) {
      QTest::newRow(std::string(row.name).c_str()) << static_cast<int>(row.control);
    }
  }
  void controlTable() {
    QFETCH(int, row);
    const ControlDefinition& control = MainWindowDefinition().controls[row];
    auto* widget = Find<QWidget>(control.name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), Window());
    // The geometry is relative to the window's client area and must equal the definition's left,
    // top, width and height exactly, so nothing lays the controls out again.
    QCOMPARE(widget->geometry(), QRect(control.left, control.top, control.width, control.height));
    QCOMPARE(widget->isEnabled(), control.enabled);
    // The definition gives colours as separate red, green and blue parts; they are built into an
    // opaque QColor for the palette checks.
    const QColor text_colour(control.text_colour.red, control.text_colour.green,
                             control.text_colour.blue);
    // Each kind must map to one Qt class, checked by qobject_cast, before its own properties are
    // compared.
    switch (control.kind) {
      case ControlKind::kDropDownList: {
        auto* list = qobject_cast<QComboBox*>(widget);
        QVERIFY(list);
        QVERIFY(!list->isEditable());
        // The three items each carry item data equal to their index; ItemValue reads this data, as
        // modeList checks.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->itemText(0), QStringLiteral("单文件"));
        QCOMPARE(list->itemData(0).toInt(), 0);
        QCOMPARE(list->itemText(1), QStringLiteral("文件夹"));
        QCOMPARE(list->itemData(1).toInt(), 1);
        QCOMPARE(list->itemText(2), QStringLiteral("模板还原"));
        QCOMPARE(list->itemData(2).toInt(), 2);
        // No item is chosen at start (index -1, empty text), so a mode exists only once the user
        // or a handler picks one.
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), QString());
        QCOMPARE(list->palette().color(QPalette::Text), text_colour);
        QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::white));
        // The focus policy is a bit mask; masking with TabFocus accepts any policy that includes
        // Tab, StrongFocus among them.
        QCOMPARE(list->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        break;
      }
      case ControlKind::kTransparentLabel: {
        auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), Utf8(control.text));
        // Plain text makes markup-like text such as "<b>" show as typed;
        // textsCrossThroughTheCodePage relies on this.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->wordWrap(), control.word_wrap);
        // With no filled background the label draws over the window's background, as a transparent
        // label should.
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(label->palette().color(QPalette::WindowText), text_colour);
        break;
      }
      case ControlKind::kPushButton: {
        auto* button = qobject_cast<QPushButton*>(widget);
        QVERIFY(button);
        QCOMPARE(button->text(), Utf8(control.text));
        // Neither auto-default nor default, so Return pressed elsewhere in the window presses no
        // button.
        QVERIFY(!button->autoDefault());
        QVERIFY(!button->isDefault());
        QCOMPARE(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        break;
      }
      case ControlKind::kEditBox: {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        QVERIFY(edit);
        // The path box is read-only; its text changes only through SetText.
        QVERIFY(edit->isReadOnly());
        QVERIFY(edit->hasFrame());
        QCOMPARE(edit->text(), QString());
        QCOMPARE(edit->maxLength(), 32767);  // Qt's default: the program sets no limit
        // The colours are checked in the palette's Disabled group.
        QCOMPARE(edit->palette().color(QPalette::Disabled, QPalette::Text), text_colour);
        QCOMPARE(edit->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::white));
        break;
      }
    }
  }

  // Checks the three labels by object name against fixed colours, apart from the per-row colour
  // check in controlTable.
  void specialColours() {
    // The notice label is orange, the others black.
    QCOMPARE(Find<QLabel>("透明标签2")->palette().color(QPalette::WindowText), QColor(255, 128, 0));
    QCOMPARE(Find<QLabel>("透明标签1")->palette().color(QPalette::WindowText), QColor(Qt::black));
    QCOMPARE(Find<QLabel>("透明标签3")->palette().color(QPalette::WindowText), QColor(Qt::black));
  }

  void window() {
    QWidget* window = Window();
    // The flags are checked one by one, because the platform may add others; only close, title and
    // system menu must be present.
    QVERIFY(!window->isVisible());  // hidden until InitializeWindow has run
    QCOMPARE(window->objectName(), QStringLiteral("主窗口"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tabulon Forge By Pemwick"));
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
    const QIcon icon = window->windowIcon();
    QVERIFY(!icon.isNull());
    // Each of these sizes must be in the icon itself, so the platform never has to scale a larger
    // one down.
    for (int size : {16, 24, 32, 64}) {
      QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
               qPrintable(QString::number(size)));
    }
    auto* timer = window->findChild<QTimer*>(QStringLiteral("时钟1"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 222);
    // A 222 ms interval; timerTicksWhileAMessageBoxIsOpen and
    // jobWaitDispatchesEventsAndShowsProgress rely on it.
    QVERIFY(timer->isActive());  // running from the window's creation

    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The outer size, with the frame that the platform reports, is that of
    // the definition; the size is fixed; the window is centred on the screen.
    QTRY_COMPARE(window->frameGeometry().size(), QSize(360, 240));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const QRect screen = window->screen()->geometry();
    // Integer division rounds an odd leftover down. On a 1920x1080 screen at (0,0) the top left is
    // ((1920-360)/2, (1080-240)/2) = (780, 420).
    QCOMPARE(window->frameGeometry().topLeft(), QPoint(screen.x() + (screen.width() - 360) / 2,
                                                       screen.y() + (screen.height() - 240) / 2));
    // Every control lies whole inside the client area.
    for (const ControlDefinition& row : MainWindowDefinition().controls) {
      // rect() is the client area at (0,0), and a child's geometry is in the same coordinates, so
      // containment means no control is cut off by the frame.
      QVERIFY2(window->rect().contains(Find<QWidget>(row.name)->geometry()),
               std::string(row.name).c_str());
    }
  }

  // Each setter takes internal text and the widget is read back as a QString, so every line pair
  // checks the conversion into Qt.
  void textsCrossThroughTheCodePage() {
    toolkit_->SetText(Control::kPathBox, Internal("/tmp/笔记 一.txt"));
    QCOMPARE(Find<QLineEdit>("编辑框1")->text(), QStringLiteral("/tmp/笔记 一.txt"));
    // The "<b>" shows literally because the label is in plain-text format.
    toolkit_->SetText(Control::kNoticeLabel, Internal("文件已保存：/a/<b>.rux"));
    QCOMPARE(Find<QLabel>("透明标签2")->text(), QStringLiteral("文件已保存：/a/<b>.rux"));
    // The caption is set with changed letter case; the window title must match it exactly.
    toolkit_->SetCaption(Internal("tAbulon Forge By Pemwick"));
    QCOMPARE(Window()->windowTitle(), QStringLiteral("tAbulon Forge By Pemwick"));
    // The emoji lies outside the Basic Multilingual Plane, so a QString holds it as a surrogate
    // pair; this pair of lines checks that the conversion keeps it whole.
    toolkit_->SetText(Control::kPathBox, Internal("/tmp/한국어 😀.txt"));
    QCOMPARE(Find<QLineEdit>("编辑框1")->text(), QStringLiteral("/tmp/한국어 😀.txt"));
  }

  void enableAndFocus() {
    toolkit_->ShowMainWindow();
    // Focus checks need an active window, not just an exposed one; QTRY then allows the focus to
    // arrive a little later.
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    toolkit_->SetEnabled(Control::kStartButton, true);
    QVERIFY(Find<QPushButton>("按钮2")->isEnabled());
    toolkit_->SetEnabled(Control::kBrowseButton, false);
    QVERIFY(!Find<QPushButton>("按钮1")->isEnabled());
    toolkit_->SetFocus(Control::kModeList);
    QTRY_VERIFY(Find<QComboBox>("组合框1")->hasFocus());
  }

  void modeList() {
    // ItemValue gives the item data for indexes 0 to 2 and -1 for any index outside the list, on
    // either side.
    QCOMPARE(toolkit_->SelectedIndex(), -1);
    QCOMPARE(toolkit_->ItemValue(0), 0);
    QCOMPARE(toolkit_->ItemValue(1), 1);
    QCOMPARE(toolkit_->ItemValue(2), 2);
    QCOMPARE(toolkit_->ItemValue(-1), -1);
    QCOMPARE(toolkit_->ItemValue(3), -1);
  }

  // The event follows QComboBox::activated, which fires on every pick, even of the item already
  // chosen, so the counts rise by one per pick.
  void activatedAlsoOnARepick() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    auto* list = Find<QComboBox>("组合框1");
    QSignalSpy activated(list, &QComboBox::activated);
    // Opens the list, goes to item `index` and picks it with Return.
    auto pick = [list](int index) {
      // The popup opens asynchronously, hence the QTRY before the view is used.
      list->showPopup();
      QAbstractItemView* view = list->view();
      QTRY_VERIFY(view->isVisible());
      view->setCurrentIndex(view->model()->index(index, 0));
      QTest::keyClick(view, Qt::Key_Return);
      QTRY_VERIFY(!view->isVisible());
    };
    pick(0);
    QCOMPARE(counts_.picked, 1);
    QCOMPARE(toolkit_->SelectedIndex(), 0);  // the pick took effect before the event
    pick(0);                                 // the same item again
    QCOMPARE(counts_.picked, 2);
    pick(1);
    QCOMPARE(counts_.picked, 3);
    QCOMPARE(toolkit_->SelectedIndex(), 1);
    // The spy shows the combo box emitted exactly as many activations as the window raised events:
    // one event per activation.
    QCOMPARE(activated.count(), 3);
  }

  // Down on the closed, focused list moves to the next item and raises one event per key press:
  // the first press goes from -1 to 0, the second from 0 to 1.
  void arrowKeysOnTheClosedListPickOnce() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    auto* list = Find<QComboBox>("组合框1");
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(counts_.picked, 1);
    QCOMPARE(toolkit_->SelectedIndex(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(counts_.picked, 2);
    QCOMPARE(toolkit_->SelectedIndex(), 1);
    toolkit_->SelectItem(0);  // as a handler shows a mode: no event
    QCOMPARE(list->currentText(), QStringLiteral("单文件"));
    QCOMPARE(counts_.picked, 2);
  }

  // The pages are loaded only to learn their count; the rows are named 1 to n.
  void helpPagesFitTheLabelWhole_data() {
    QTest::addColumn<int>("page");
    std::vector<std::string> pages;
    LoadHelpPages(pages);
    for (int page = 1; page <= static_cast<int>(pages.size()); ++page) {
      QTest::newRow(QByteArray::number(page).constData()) << page;
    }
  }
  void helpPagesFitTheLabelWhole() {
    QFETCH(int, page);
    std::vector<std::string> pages;
    LoadHelpPages(pages);
    auto* label = Find<QLabel>("透明标签3");
    // Rows are 1-based, hence page - 1; at() would throw on a row past the last page.
    toolkit_->SetText(Control::kHelpLabel, pages.at(page - 1));
    // The help label's font may differ from the window's (the loop below checks only the other
    // controls), but it must stay at least 9 pixels high.
    QVERIFY(QFontInfo(label->font()).pixelSize() >= 9);
    // Word-wrapping the text into the contents rectangle gives the height it needs; this must not
    // exceed the label's height, so no line of a page is cut off.
    const QRect wrapped = label->fontMetrics().boundingRect(
        label->contentsRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->text());
    QVERIFY2(wrapped.height() <= label->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(wrapped.height()).arg(label->height())));
    // The other controls keep the window's font.
    for (std::string_view name : {"透明标签1", "透明标签2", "按钮1", "编辑框1", "组合框1"}) {
      QCOMPARE(Find<QWidget>(name)->font(), Window()->font());
    }
  }

  // Each prompt must fit on one line, end left of the Browse button and leave the label at least
  // 100 pixels wide.
  void thePromptShowsWhole() {
    auto* label = Find<QLabel>("透明标签1");
    for (std::string_view prompt :
         {"请选择文件夹路径：", "请选择文件路径：", "请选择模板文件路径："}) {
      toolkit_->SetText(Control::kPromptLabel, Internal(prompt));
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
               prompt.data());
      // right() is left + width - 1, so the strict comparison means the label ends before the
      // button's first pixel.
      QVERIFY(label->geometry().right() < Find<QWidget>("按钮1")->x());
      QVERIFY(label->width() >= 100);
    }
  }

  void dropsTakeTheFirstItemUnlessBusy() {
    testing_support::TempDir dir;
    // The space and the non-ASCII name check that a dropped path passes into the code page intact.
    const QString first = Utf8(dir.Utf8()) + QStringLiteral("/笔记 一.txt");
    const QString second = Utf8(dir.Utf8()) + QStringLiteral("/b.txt");
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    QVERIFY(DragAndDrop(Window(), {first, second}));
    // QTRY allows the window to handle the drop later. Of the two paths dropped, only the first is
    // passed on.
    QTRY_COMPARE(counts_.dropped.size(), size_t{1});
    // FromQString turns the Qt path into the program's code page, the form the drop event
    // delivers.
    QCOMPARE(counts_.dropped.front(), FromQString(first));
    // A folder, given with a trailing separator, arrives without it; a drop
    // onto a control reaches the window too.
    QVERIFY(DragAndDrop(Find<QWidget>("透明标签3"), {Utf8(dir.Utf8()) + QStringLiteral("/")}));
    QTRY_COMPARE(counts_.dropped.size(), size_t{2});
    // The trailing separator is removed before the path is passed on.
    QCOMPARE(counts_.dropped.back(), FromQString(Utf8(dir.Utf8())));
    QVERIFY(DragAndDrop(Find<QWidget>("编辑框1"), {first}));
    QTRY_COMPARE(counts_.dropped.size(), size_t{3});

    // Refused while a box is open and during a wait.
    bool refused_in_box = false;
    // The drag is tried while the box is open. ShowMessageBox blocks until the box is accepted, so
    // the flag is set by then.
    WhenModalOpens([&](QWidget* modal) {
      refused_in_box = !DragAndDrop(Window(), {second});
      static_cast<QDialog*>(modal)->accept();
    });
    toolkit_->ShowMessageBox(Internal("操作成功。"), Internal("提示"));
    QVERIFY(refused_in_box);
    bool refused_in_wait = false;
    // This fires 50 ms into the 200 ms wait and is run by the wait's own event dispatch; it tries
    // a drop while the window is waiting.
    QTimer::singleShot(50, Window(), [&] { refused_in_wait = !DragAndDrop(Window(), {second}); });
    toolkit_->WaitProcessingEvents(200);
    QVERIFY(refused_in_wait);
    // Runs any deferred drop handling before the count is checked, so a drop accepted late would
    // still show up here.
    QCoreApplication::processEvents();
    QCOMPARE(counts_.dropped.size(), size_t{3});
  }

  void aPathGivenAtStartIsMadeAbsolute() {
    // The list starts with the program's name; with no second element the result is empty.
    QCOMPARE(PathGivenAtStart({QStringLiteral("tabulon-forge")}), std::string());
    // Only the second element is used. A relative path is resolved against the current directory
    // and returned in the code page.
    QCOMPARE(PathGivenAtStart({QStringLiteral("tabulon-forge"), QStringLiteral("文本/a b.txt"),
                               QStringLiteral("second.txt")}),
             FromQString(QDir::currentPath() + QStringLiteral("/文本/a b.txt")));
    // An absolute path keeps its form, less the trailing separator.
    QCOMPARE(PathGivenAtStart({QStringLiteral("tabulon-forge"), QStringLiteral("/x/y/")}),
             std::string("/x/y"));
  }

  void buttonsRaiseTheirEvents() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    QTest::mouseClick(Find<QPushButton>("按钮1"), Qt::LeftButton);
    QCOMPARE(counts_.browse, 1);
    // A disabled button swallows the click, so no start event is raised.
    QTest::mouseClick(Find<QPushButton>("按钮2"), Qt::LeftButton);  // disabled
    QCOMPARE(counts_.start, 0);
    toolkit_->SetEnabled(Control::kStartButton, true);
    QTest::mouseClick(Find<QPushButton>("按钮2"), Qt::LeftButton);
    QCOMPARE(counts_.start, 1);
  }

  void leftReleaseOnTheHelpLabel() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    auto* label = Find<QLabel>("透明标签3");
    // Only a left-button release inside the label raises help; right and middle releases do
    // nothing.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(counts_.help, 1);
    QTest::mouseRelease(label, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(label, Qt::MiddleButton, {}, QPoint(10, 10));
    QCOMPARE(counts_.help, 1);
    // A full click elsewhere inside the label counts once, through its release.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(300, 100));
    QCOMPARE(counts_.help, 2);
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
    // The press is inside the label and the release is outside it, so nothing is raised.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(10, 200));  // released outside it
    QCOMPARE(counts_.help, 2);
  }

  // What a screen reader reads: the controls' names, the window's steady
  // name and the help label's description.
  void accessibleNames() {
    // The lambda gives "(none)" when Qt has no accessible interface for the widget, so a mismatch
    // shows as readable text instead of a null dereference.
    auto name = [this](std::string_view object) {
      QAccessibleInterface* control = QAccessible::queryAccessibleInterface(Find<QWidget>(object));
      return control ? control->text(QAccessible::Name) : QStringLiteral("(none)");
    };
    QCOMPARE(name("组合框1"), QStringLiteral("操作类型"));
    // The path box's accessible name is the prompt label's text, and it follows the label when the
    // prompt changes (the two lines after this one).
    QCOMPARE(name("编辑框1"), QStringLiteral("请选择文件路径："));
    QCOMPARE(name("按钮1"), QStringLiteral("浏览.."));
    QCOMPARE(name("按钮2"), QStringLiteral("开始"));
    toolkit_->SetText(Control::kPromptLabel, Internal("请选择文件夹路径："));
    QCOMPARE(name("编辑框1"), QStringLiteral("请选择文件夹路径："));

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Window());
    // The caption is changed in letter case only; the accessible name stays the original caption,
    // so a screen reader does not hear every change of the caption.
    toolkit_->SetCaption(Internal("tAbulon Forge By Pemwick"));
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Tabulon Forge By Pemwick"));

    // SetDescription sets the text a screen reader reads as the label's description.
    toolkit_->SetDescription(Control::kHelpLabel, Internal("使用说明，第 2 页，共 3 页"));
    QAccessibleInterface* help = QAccessible::queryAccessibleInterface(Find<QWidget>("透明标签3"));
    QCOMPARE(help->text(QAccessible::Description), QStringLiteral("使用说明，第 2 页，共 3 页"));
    // The help label must be focusable, or the keyboard could not reach it.
    QVERIFY(help->state().focusable);
  }

  // Tab runs through the mode list, Browse, Start and the help label; on the
  // help label Space, Enter and Page Down turn the page, and F1 does anywhere.
  void theKeyboardReachesEverything() {
    // Start is enabled first, because Tab skips disabled buttons and the order below includes it.
    toolkit_->SetEnabled(Control::kStartButton, true);
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    toolkit_->SetFocus(Control::kModeList);
    QTRY_VERIFY(Find<QWidget>("组合框1")->hasFocus());
    // The tab order, ending back on the mode list after the help label.
    for (std::string_view next : {"按钮1", "按钮2", "透明标签3", "组合框1"}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QVERIFY2(Find<QWidget>(next)->hasFocus(), std::string(next).c_str());
    }
    // F1 raises help from the mode list, not only from the label.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QCOMPARE(counts_.help, 1);

    auto* label = Find<QWidget>("透明标签3");
    // Backtab from the mode list goes back to the help label, the last stop in the order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(label->hasFocus());
    // Each row gives a key, its modifiers and how many help events it must raise when pressed on
    // the focused label.
    const struct {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
      int turns;
    } keys[] = {{Qt::Key_Space, Qt::NoModifier, 1},     {Qt::Key_Return, Qt::NoModifier, 1},
                {Qt::Key_Enter, Qt::KeypadModifier, 1}, {Qt::Key_PageDown, Qt::NoModifier, 1},
                {Qt::Key_F1, Qt::NoModifier, 1},        {Qt::Key_Down, Qt::NoModifier, 0},
                {Qt::Key_A, Qt::NoModifier, 0},         {Qt::Key_Space, Qt::ControlModifier, 0},
                {Qt::Key_PageUp, Qt::NoModifier, 0}};
    for (const auto& key : keys) {
      // The count is cleared per key, so each row is checked on its own.
      counts_.help = 0;
      QTest::keyClick(label, key.key, key.modifiers);
      QVERIFY2(counts_.help == key.turns,
               qPrintable(QKeySequence(key.key | key.modifiers).toString()));
    }
    // A click turns the page without taking the focus, as on other labels.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    // The label already had the focus, so the click leaves it there.
    QVERIFY(label->hasFocus());
    toolkit_->SetFocus(Control::kBrowseButton);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    // With the focus on Browse, a click on the label turns the page but does not move the focus.
    QVERIFY(!label->hasFocus());
  }

  // The help label reached with Tab draws its focus, as the style draws it.
  void theHelpLabelShowsItsFocus() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window()));
    auto* label = Find<QWidget>("透明标签3");
    // The label is captured before it has the focus, to compare with the focused drawing.
    const QImage without = label->grab().toImage();
    toolkit_->SetFocus(Control::kBrowseButton);
    QTRY_VERIFY(Find<QWidget>("按钮1")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Start is disabled
    QVERIFY(label->hasFocus());
    // A changed image shows the focused label is drawn differently; the test does not check how.
    QVERIFY(label->grab().toImage() != without);
  }

  void messageBox() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    bool inspected = false;
    // If the modal is not a message box, QVERIFY returns early with `inspected` still false, and
    // WhenModalOpens closes the modal.
    WhenModalOpens([this, &inspected](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      inspected = true;
      QCOMPARE(box->parentWidget(), Window());
      QVERIFY(box->isModal());
      QCOMPARE(box->windowTitle(), QStringLiteral("错误"));
      QCOMPARE(box->text(), QStringLiteral("请选择正确的txt文件。"));
      QCOMPARE(box->textFormat(), Qt::PlainText);
      QCOMPARE(box->icon(), QMessageBox::NoIcon);
      QCOMPARE(box->buttons().size(), 1);
      QAbstractButton* ok = box->buttons().first();
      QVERIFY(ok->icon().isNull());
      QCOMPARE(box->standardButton(ok), QMessageBox::Ok);
      QCOMPARE(ok->text(), QStringLiteral("确定"));  // Qt's own texts in Chinese
      // Clicking OK closes the box, so ShowMessageBox returns and the checks after it run.
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    toolkit_->ShowMessageBox(Internal("请选择正确的txt文件。"), Internal("错误"));
    QVERIFY(inspected);
    // No modal is left open after the box.
    QVERIFY(!QApplication::activeModalWidget());
  }

  void timerTicksWhileAMessageBoxIsOpen() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    WhenModalOpens([](QWidget* modal) {
      // The box is closed 600 ms after it is found. With the timer at 222 ms, its ticks at 222 and
      // 444 ms fall inside that span, so at least 2 ticks arrive while the box blocks; ticks from
      // before the box also count.
      QTimer::singleShot(600, modal, [modal] { static_cast<QDialog*>(modal)->accept(); });
    });
    toolkit_->ShowMessageBox(Internal("操作成功。"), Internal("提示"));
    QVERIFY(counts_.ticks >= 2);
  }

  void fileDialog() {
    testing_support::TempDir dir;
    testing_support::WriteFile(dir.path() / "笔记 一.txt", "one\r\ntwo");
    testing_support::WriteFile(dir.path() / "other.md", "x");
    const QString folder = Utf8(dir.path().string());
    const QString chosen = folder + QStringLiteral("/笔记 一.txt");
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    // The kind and the folder are set before the first run; no file has been chosen yet, so the
    // name is empty.
    toolkit_->SetFileDialogKind(FileDialogKind::kOpenExistingFile);
    toolkit_->SetFileDialogFolder(Internal(dir.path().string()));
    QCOMPARE(toolkit_->FileDialogFileName(), std::string());

    bool inspected = false;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      inspected = true;
      QCOMPARE(dialog->objectName(), QStringLiteral("通用对话框1"));
      QCOMPARE(dialog->parentWidget(), Window());
      QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
      QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
      // Only the Txt filter is offered, so other.md is hidden from the list.
      QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Txt文件(*.txt)")});
      QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Txt文件(*.txt)"));
      QCOMPARE(dialog->directory().absolutePath(), folder);
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      QVERIFY(buttons);
      QVERIFY(buttons->button(QDialogButtonBox::Open)->text().contains(QStringLiteral("打开")));
      // Typed as a user would. (selectFile leaves the name box alone once it
      // has the focus, which the shown dialog may or may not have given it.)
      auto* name_box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name_box);
      name_box->setText(QStringLiteral("笔记 一.txt"));
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as OK
    });
    // RunFileDialog returns true when the dialog is accepted.
    QVERIFY(toolkit_->RunFileDialog());
    QVERIFY(inspected);
    // The chosen name comes back as a full path in the code page.
    QCOMPARE(toolkit_->FileDialogFileName(), Internal(chosen.toStdString()));

    // The next opening offers the last file again; cancel keeps it.
    inspected = false;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      inspected = true;
      // The file chosen last is preselected when the dialog opens again.
      QCOMPARE(dialog->selectedFiles(), QStringList{chosen});
      dialog->reject();
    });
    // Rejecting gives false and leaves the last chosen name as it was.
    QVERIFY(!toolkit_->RunFileDialog());
    QVERIFY(inspected);
    QCOMPARE(toolkit_->FileDialogFileName(), Internal(chosen.toStdString()));

    // A file given at start or dropped is held as if chosen, and offered.
    testing_support::WriteFile(dir.path() / "held.txt", "one");
    const QString held = folder + QStringLiteral("/held.txt");
    // HoldFileDialogFileName sets the name without a dialog; the next run offers it as selected.
    toolkit_->HoldFileDialogFileName(Internal(held.toStdString()));
    QCOMPARE(toolkit_->FileDialogFileName(), Internal(held.toStdString()));
    inspected = false;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      inspected = true;
      QCOMPARE(dialog->selectedFiles(), QStringList{held});
      dialog->reject();
    });
    QVERIFY(!toolkit_->RunFileDialog());
    QVERIFY(inspected);

    // The filter set for a template file.
    toolkit_->SetFileDialogFilter(Internal("模板文件(*.rux)|*.rux"));
    inspected = false;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      inspected = true;
      QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("模板文件(*.rux)")});
      QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("模板文件(*.rux)"));
      dialog->reject();
    });
    QVERIFY(!toolkit_->RunFileDialog());
    QVERIFY(inspected);
  }

  void folderDialog() {
    testing_support::TempDir dir;
    std::filesystem::create_directory(dir.path() / "笔记 一");
    testing_support::WriteFile(dir.path() / "notes.txt", "one");
    const QString folder = Utf8(dir.path().string());
    const QString chosen = folder + QStringLiteral("/笔记 一");
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    toolkit_->SetFileDialogFolder(Internal(dir.path().string()));
    QCOMPARE(toolkit_->FolderDialogPath(), std::string());

    bool inspected = false;
    WhenModalOpens([&](QWidget* modal) {
      // Closes the dialog also when a check below fails.
      const auto close = qScopeGuard([modal] {
        if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
      });
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog);
      inspected = true;
      QCOMPARE(dialog->objectName(), QStringLiteral("通用对话框1"));
      QCOMPARE(dialog->parentWidget(), Window());
      QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
      // ShowDirsOnly hides files, so notes.txt is not listed.
      QVERIFY(dialog->testOption(QFileDialog::ShowDirsOnly));
      QCOMPARE(dialog->windowTitle(), QStringLiteral("查找目录"));
      QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
      QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
      QCOMPARE(dialog->directory().absolutePath(), folder);
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      QVERIFY(buttons);
      QVERIFY(buttons->button(QDialogButtonBox::Open)->text().contains(QStringLiteral("选择")));
      QVERIFY(buttons->button(QDialogButtonBox::Cancel)->text().contains(QStringLiteral("取消")));
      auto* name_box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name_box);
      name_box->setText(QStringLiteral("笔记 一"));
      static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as OK
    });
    // RunFolderDialog returns true when a folder was chosen.
    QVERIFY(toolkit_->RunFolderDialog());
    QVERIFY(inspected);
    QCOMPARE(toolkit_->FolderDialogPath(), Internal(chosen.toStdString()));

    // The next run holds the chosen folder; cancel keeps it.
    inspected = false;
    WhenModalOpens([&](QWidget* modal) {
      // This run always ends in a reject, through the guard.
      const auto close = qScopeGuard([modal] { static_cast<QDialog*>(modal)->reject(); });
      inspected = true;
      auto* name_box = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name_box);
      // The name box is filled with the name of the folder chosen last.
      QCOMPARE(name_box->text(), QStringLiteral("笔记 一"));
    });
    QVERIFY(!toolkit_->RunFolderDialog());
    QVERIFY(inspected);
    QCOMPARE(toolkit_->FolderDialogPath(), Internal(chosen.toStdString()));
  }

  void waitDispatchesEventsAndLastsItsTime() {
    int fired = 0;
    // Fires 50 ms into the wait, so it only runs if the wait dispatches events.
    QTimer::singleShot(50, [&fired] { ++fired; });
    QElapsedTimer clock;
    clock.start();
    toolkit_->WaitProcessingEvents(333);
    QVERIFY(clock.elapsed() > 333);
    // The wait must last more than its 333 ms; the upper bound gives 500 ms of slack for a slow
    // machine.
    QVERIFY(clock.elapsed() < 333 + 500);
    QCOMPARE(fired, 1);
  }

  void closingDuringAWaitEndsCleanly() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    // Closes the window 50 ms into the wait, through the wait's own event dispatch.
    QTimer::singleShot(50, Window(), [this] { Window()->close(); });
    QElapsedTimer clock;
    clock.start();
    toolkit_->WaitProcessingEvents(333);
    QVERIFY(clock.elapsed() > 333);  // no early return
    QVERIFY(toolkit_->closed());
    // The window's timer stops once the window is closed.
    QVERIFY(!Window()->findChild<QTimer*>(QStringLiteral("时钟1"))->isActive());
    // What the handler does after its wait is harmless now.
    toolkit_->SetEnabled(Control::kBrowseButton, true);
    toolkit_->SetText(Control::kNoticeLabel, Internal("须知"));
    toolkit_->ShowMessageBox(Internal("功能待开发。"), Internal("错误"));  // returns at once
    QVERIFY(!toolkit_->RunFileDialog());
    QCOMPARE(toolkit_->RunEventLoop(), 0);
  }

  void endProgramClosesTheWindowWithItsExitStatus() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    // EndProgram runs inside the event loop; the loop returns the status it was given.
    QTimer::singleShot(50, Window(), [this] { toolkit_->EndProgram(EXIT_FAILURE); });
    QCOMPARE(toolkit_->RunEventLoop(), EXIT_FAILURE);
    QVERIFY(toolkit_->closed());
    QVERIFY(!Window()->isVisible());
  }

  // The job's wait dispatches events, shows the progress from about half a
  // second on, a few times a second, and counts as busy.
  void jobWaitDispatchesEventsAndShowsProgress() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    conversion::JobProgress progress;
    // Atomic because the job function reads it while the progress callback raises it.
    std::atomic<int> reports{0};
    std::vector<int> percents;
    int ticks_at_first_report = -1;
    qint64 first_report_after = -1;
    bool busy_meanwhile = false;
    QElapsedTimer clock;
    clock.start();
    toolkit_->RunJobProcessingEvents(
        [&](std::stop_token stop) {
          // 74 done of 200 gives 74 * 100 / 200 = 37 percent, the value each report must carry.
          progress.total = 200;
          progress.done = 74;
          // The job ends after two reports or when asked to stop, so the wait cannot outlast the
          // test.
          while (reports < 2 && !stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        },
        progress,
        [&](int percent) {
          if (percents.empty()) {
            ticks_at_first_report = counts_.ticks;
            first_report_after = clock.elapsed();
          }
          percents.push_back(percent);
          // Recorded during a report, to show the toolkit counts as busy while the job runs.
          busy_meanwhile = toolkit_->busy();
          ++reports;
        });
    // Two reports, both 37, since the progress never changes after the first.
    QCOMPARE(percents, (std::vector<int>{37, 37}));
    QVERIFY(first_report_after >= kFirstProgressMilliseconds - 20);  // Qt may fire a little early
    QVERIFY(ticks_at_first_report >= 1);                             // the timer ticks every 222 ms
    QVERIFY(busy_meanwhile);
    // Busy ends when the job returns, and the window stays open.
    QVERIFY(!toolkit_->busy());
    QVERIFY(!toolkit_->closed());
  }

  // Closing the window asks the job to stop, and the wait returns once it
  // has; a job started after the close is asked to stop at once.
  void closingDuringAJobStopsIt() {
    toolkit_->ShowMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
    conversion::JobProgress progress;
    const auto run_until_stopped = [&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // Closes the window 100 ms into the job; the job runs until the close asks it to stop.
    QTimer::singleShot(100, Window(), [this] { Window()->close(); });
    toolkit_->RunJobProcessingEvents(run_until_stopped, progress, [](int) {});
    QVERIFY(toolkit_->closed());
    // Started after the close, this job is asked to stop at once, so the call returns straight
    // away.
    toolkit_->RunJobProcessingEvents(run_until_stopped, progress, [](int) {});
    QVERIFY(!toolkit_->busy());
    // Once closed, the event loop returns 0 without waiting.
    QCOMPARE(toolkit_->RunEventLoop(), 0);
  }

  // With the real handlers bound, a conversion held back part-way: the
  // caption moves and the progress shows; closing the window then ends the
  // program with status 0, the earlier .rux unchanged and no temporary file.
  void closingDuringAConversionLosesNothing() {
    // The fixture's toolkit is destroyed first, so this test's own window is the only one.
    toolkit_.reset();
    testing_support::TempDir dir;
    // The run directory points at the temporary folder, so the listing at the end would show any
    // file the conversion left there.
    textops::SetRunDirectory(Internal(dir.Utf8()));
    // 4 << 20 is 4,194,304 bytes of 'x'.
    testing_support::WriteFile(dir.path() / "big.txt", std::string(4 << 20, 'x'));
    testing_support::WriteFile(dir.path() / "big.rux", "earlier");
    testing_support::SlowFiles files;
    // SlowFiles lets the first 1 << 20 bytes through and then holds back, so the conversion stalls
    // part-way and its progress can be seen.
    files.LetUpTo(1 << 20);
    QtToolkit toolkit;
    ProgramState state = CreateProgramState();
    // The handlers use these held-back files instead of the plain ones.
    state.files = &files;
    // The guard releases the state on every exit, an early one from a failed check included.
    auto release = qScopeGuard([&] { ReleaseProgramState(state); });
    // The real handlers are bound here, so the start button runs a real conversion.
    toolkit.CreateMainWindow(MainWindowDefinition(), BindHandlers(state, toolkit));
    InitializeWindow(state, toolkit);
    toolkit.ShowMainWindow();
    QWidget* window = toolkit.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Mode 0, the first item of the list.
    state.mode = 0;
    // Types big.txt into the file dialog as a user would, and accepts it.
    WhenModalOpens([](QWidget* modal) {
      auto* name_box = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QVERIFY(name_box);
      name_box->setText(QStringLiteral("big.txt"));
      static_cast<QDialog*>(modal)->accept();
    });
    QVERIFY(toolkit.RunFileDialog());
    // Start is enabled directly, since no handler ran to enable it.
    toolkit.SetEnabled(Control::kStartButton, true);

    auto* notice = window->findChild<QLabel*>(QStringLiteral("透明标签2"));
    auto* start = window->findChild<QPushButton*>(QStringLiteral("按钮2"));
    QString caption_at_start;
    bool controls_disabled = false;
    // Runs once RunEventLoop has started; it records the caption and presses Start.
    QTimer::singleShot(0, window, [&] {
      caption_at_start = window->windowTitle();
      start->click();
    });
    QTimer poll;
    // Waits until the notice shows the stalled progress and the caption has moved on; then it
    // checks that the toolkit is busy and the list, Browse and Start are disabled, and closes the
    // window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (notice->text() != QStringLiteral("正在转换：12%") ||
          window->windowTitle() == caption_at_start) {
        return;
      }
      poll.stop();
      controls_disabled = toolkit.busy() &&
                          !window->findChild<QComboBox*>(QStringLiteral("组合框1"))->isEnabled() &&
                          !window->findChild<QPushButton*>(QStringLiteral("按钮1"))->isEnabled() &&
                          !start->isEnabled();
      window->close();
      files.LetAll();  // were the job not stopped, it would now finish
    });
    poll.start(10);
    // The event loop ends with status 0 when the window is closed during the conversion.
    QCOMPARE(toolkit.RunEventLoop(), 0);
    QVERIFY(toolkit.closed());
    QVERIFY(controls_disabled);
    // The earlier .rux keeps its content, since the stopped conversion wrote none of it.
    QVERIFY(testing_support::ReadFile(dir.path() / "big.rux") == "earlier");
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    // Exactly the two files written at the start remain, so no temporary file was left.
    QCOMPARE(entries, (std::vector<std::string>{"big.rux", "big.txt"}));
  }

  // With the real handlers bound, the timer moves the caption
  // within a second and a left release on the help label shows page 1.
  void realTimerAndHelpLabel() {
    // As above, the fixture's toolkit is destroyed so this window is the only one.
    toolkit_.reset();
    QtToolkit toolkit;
    ProgramState state = CreateProgramState();
    toolkit.CreateMainWindow(MainWindowDefinition(), BindHandlers(state, toolkit));
    InitializeWindow(state, toolkit);
    toolkit.ShowMainWindow();
    QWidget* window = toolkit.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Tabulon Forge By Pemwick"));
    // The real timer handler changes the caption within a second.
    QTRY_VERIFY_WITH_TIMEOUT(window->windowTitle() != QStringLiteral("Tabulon Forge By Pemwick"),
                             1000);
    // The caption differs only in letter case.
    QVERIFY(window->windowTitle().compare(QStringLiteral("Tabulon Forge By Pemwick"),
                                          Qt::CaseInsensitive) == 0);
    auto* label = window->findChild<QLabel*>(QStringLiteral("透明标签3"));
    // The label's text before any click.
    QCOMPARE(label->text(), QStringLiteral("鼠标左键点击此处查看说明"));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(20, 20));
    // A left release shows the first help page, converted from the state's internal text to UTF-8.
    QCOMPARE(label->text(), Utf8(textops::TextToUtf8(state.help_pages[0])));
    QVERIFY(label->text().startsWith(QStringLiteral("使用说明（点击换页）：\r\n")));
    ReleaseProgramState(state);
  }
};

}  // namespace ui

// QApplication must exist before any widget. qExec runs the private slots in declaration order,
// with init before and cleanup after each one.
int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The program's application-wide setup runs before any test window exists.
  ui::SetUpApplication(application);
  ui::QtToolkitTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qt_toolkit_test.moc"
