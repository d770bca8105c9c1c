// One program per user: the real program under a private X server, started a second time with the same home. The
// second start brings the first window forward and ends; a killed program's lock and socket do not stop the next.
#include "desktop_run.h"
#include "dev_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <optional>

// Last: Xlib's macros (None, Bool, Status...) clash with Qt's names.
#include <X11/Xlib.h>

using namespace vantrel::test;

namespace {

constexpr auto kTitle = "Vantrel Desktop";

// The X server's top-level windows, seen through a connection of the test's own. Xvfb runs no window manager: they
// are the root window's children, which the server lists from the bottom of the stack to its top.
class Desk {
 public:
  explicit Desk(const QString& display) : m_display(XOpenDisplay(display.toLocal8Bit().constData())) {}
  ~Desk() {
    if (m_display) XCloseDisplay(m_display);
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  bool isOpen() const { return m_display != nullptr; }

  // A plain window as large as the screen, mapped above every other.
  Window cover() {
    const int screen = DefaultScreen(m_display);
    const Window window =
        XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, DisplayWidth(m_display, screen),
                            DisplayHeight(m_display, screen), 0, 0, WhitePixel(m_display, screen));
    XMapRaised(m_display, window);
    XSync(m_display, False);
    return window;
  }

  // The window's place in the stack, from the bottom; -1 when it is not a top-level window.
  int stackingIndex(Window window) { return int(topLevels().indexOf(window)); }

  // How many top-level windows with this title are mapped.
  int shownWithTitle(const char* title) {
    int shown = 0;
    for (const Window window : topLevels()) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) continue;
      char* name = nullptr;
      if (XFetchName(m_display, window, &name) && name) {
        if (qstrcmp(name, title) == 0) ++shown;
        XFree(name);
      }
    }
    return shown;
  }

 private:
  QList<Window> topLevels() {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QList<Window> windows;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) return windows;
    windows = QList<Window>(children, children + count);
    if (children) XFree(children);
    return windows;
  }

  Display* m_display;
};

bool within(int ms, const std::function<bool()>& holds) {
  const QDeadlineTimer deadline(ms);
  while (!holds()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(100);
  }
  return true;
}

}  // namespace

class TestSingleInstance : public QObject {
  Q_OBJECT

 private slots:
  void aSecondStartBringsTheFirstForwardAndEnds() {
    XSession x;
    QVERIFY2(x.isRunning(), qPrintable(x.errorString()));
    DevService service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    Desk desk(x.display());
    QVERIFY(desk.isOpen());
    QTemporaryDir home;

    DesktopProgram first(x, home.path(), service.origin());
    const Window window = x.waitForWindow(kTitle).toULong();
    QVERIFY2(window, "the window never showed");
    const Window cover = desk.cover();
    QVERIFY(within(5000, [&] { return desk.stackingIndex(cover) > desk.stackingIndex(window); }));

    DesktopProgram second(x, home.path(), service.origin());
    const std::optional<int> exitCode = second.waitForExit(10000);
    QVERIFY2(exitCode.has_value(), "the second start did not end by itself");
    QVERIFY2(*exitCode == 0, second.stop().constData());
    QVERIFY2(within(5000, [&] { return desk.stackingIndex(window) > desk.stackingIndex(cover); }),
             "the first window stayed behind the covering window");
    QCOMPARE(desk.shownWithTitle(kTitle), 1);
    QVERIFY(first.isRunning());

    // Killed, the program leaves its lock file and its socket file behind.
    first.kill();
    QVERIFY(within(10000, [&] { return desk.shownWithTitle(kTitle) == 0; }));
    QVERIFY(QFile::exists(home.filePath("data/Vantrel/Vantrel/vantrel_instance.lock")));
    QVERIFY(!QDir(home.filePath("runtime")).entryList({QStringLiteral("vantrel-*")}, QDir::System).isEmpty());

    DesktopProgram next(x, home.path(), service.origin());
    if (x.waitForWindow(kTitle).isEmpty()) QFAIL(next.stop().constData());
    QVERIFY(next.isRunning());
  }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
