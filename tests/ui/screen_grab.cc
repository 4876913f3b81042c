// Saves a PNG of the X screen, or of a rectangle of it, for the screenshot
// script and for looking at what the end-to-end test sees:
//   screen_grab OUT.png [X Y WIDTH HEIGHT]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
  QGuiApplication application(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 2 && args.size() != 6) {
    std::fputs("usage: screen_grab OUT.png [X Y WIDTH HEIGHT]\n", stderr);
    return 2;
  }
  int x = 0, y = 0, width = -1, height = -1;
  if (args.size() == 6) {
    x = args[2].toInt();
    y = args[3].toInt();
    width = args[4].toInt();
    height = args[5].toInt();
  }
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, width, height);
  if (shot.isNull() || !shot.save(args[1], "PNG")) {
    std::fprintf(stderr, "screen_grab: cannot save %s\n", qPrintable(args[1]));
    return 1;
  }
  return 0;
}
