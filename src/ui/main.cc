// Start-up of the program: sets up Qt, or says in one line that there is no
// display to show the window on, fixes the run directory, then runs the
// program (ui/program.h).
#include <QApplication>
#include <QByteArray>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

#include "textops/codepage.h"
#include "textops/files.h"
#include "ui/program.h"
#include "ui/qt_toolkit.h"

namespace {

constexpr const char* kNoDisplay =
    "tabulon-forge：没有可用的图形显示（DISPLAY 未设置或连接不上），无法打开窗口；"
    "没有显示器时可用 xvfb-run -a 启动，例如：xvfb-run -a ./run.sh\n";

// Qt's own messages while it looks for a display; the program says it
// itself when there is none.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char* argv[]) {
  // Without QT_QPA_PLATFORM, Qt aborts when it cannot reach the display. Let
  // it fall back to the windowless platform instead, and tell the user.
  const bool platform_chosen = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
  if (!platform_chosen) {
    QByteArray platforms;
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms += "xcb;";
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (platforms.isEmpty()) {
      std::fputs(kNoDisplay, stderr);
      return EXIT_FAILURE;
    }
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
  }
  if (!platform_chosen) qInstallMessageHandler(DropMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(nullptr);
  if (!platform_chosen) {
    qunsetenv("QT_QPA_PLATFORM");  // not for the programs that this one might start
    if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
      std::fputs(kNoDisplay, stderr);
      return EXIT_FAILURE;
    }
  }
  ui::SetUpApplication(application);
  // The documents folder that xdg-user-dirs names, ~/Documents by default.
  ui::SetUpRunDirectory(
      textops::RunDirectory(), textops::Utf8ToText(TABULON_INSTALL_BINDIR),
      ui::FromQString(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
  ui::QtToolkit toolkit;
  return ui::RunProgram(toolkit, ui::PathGivenAtStart(QCoreApplication::arguments()));
}
