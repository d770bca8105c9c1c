// The program as the desktop starts it at sign-in (with --autostart), under its own X server with a panel that has a
// system tray: it opens there, its window hidden until the tray's "Open Vantrel" or a second start asks for it, and
// then shown at its size with its first screen working. On an X server with no tray at all, the window shows at once.
#include "desktop_run.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vantrel::test;

namespace {

constexpr auto kTitle = "Vantrel Desktop";
const QString kSignIn = QStringLiteral("Sign in to your account");
const QStringList kStartedAtSignIn{QStringLiteral("--autostart")};

// Whether anything is drawn in the picture: a window not yet painted is one flat colour.
bool drawn(const QImage& picture) {
  const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (clearlyApart(pixels.pixel(x, y), pixels.pixel(0, 0))) return true;
    }
  }
  return false;
}

// The program's docked icon, or its open menu, by size: a window of its own at most 64 px high, or taller.
std::optional<QString> programWindow(XSession& x, bool menu) {
  for (const QString& id : x.visibleWindowsOfClass("Vantrel")) {
    const QRect geometry = x.windowGeometry(id);
    const bool small = geometry.width() > 0 && geometry.height() <= 64 && geometry.width() <= 64;
    const bool menuShaped = geometry.height() > 64 && geometry.height() < 400 && geometry.width() < 360;
    if (menu ? menuShaped : small) return id;
  }
  return std::nullopt;
}

std::optional<QString> waitForProgramWindow(XSession& x, bool menu) {
  std::optional<QString> id;
  if (!QTest::qWaitFor([&] { return (id = programWindow(x, menu)).has_value(); }, 15000)) return std::nullopt;
  return id;
}

// Docked, and nothing else of the program on the screen: no window comes after the icon either. The icon docks at
// the end of start-up, after a window that shows would have been drawn, so its arrival says start-up is done.
bool openedToTheTray(XSession& x, std::optional<QString>& icon) {
  icon = waitForProgramWindow(x, false);
  if (!icon) {
    qWarning("the icon never docked");
    return false;
  }
  if (!x.waitForWindow(kTitle, 1500).isEmpty()) {
    qWarning("the window showed");
    return false;
  }
  return true;
}

// The window up at the start-up sequence's size, showing its first screen, which it drew only now.
bool windowShowsAtItsSize(DesktopStage& stage) {
  const QString id = stage.x.waitForWindow(kTitle);
  if (id.isEmpty()) return false;
  const QSize size = stage.x.windowSize(id);
  if (size != QSize(360, 600)) {
    qWarning("the window is %dx%d", size.width(), size.height());
    return false;
  }
  DesktopWindow window(stage);
  return window.find() && window.shows(kSignIn, control::kButton);
}

}  // namespace

// Each case builds the desktop it needs: with a tray in its panel, or with none.
class TestAutostart : public QObject {
  Q_OBJECT

 private slots:
  void openingFromTheTrayShowsTheWindow() {
    DesktopStage stage;
    QVERIFY2(stage.problem().isEmpty(), qPrintable(stage.problem()));
    QTemporaryDir home;
    DesktopProgram program(stage, home.path(), {}, {}, kStartedAtSignIn);
    std::optional<QString> icon;
    QVERIFY(openedToTheTray(stage.x, icon));

    // The menu of a start with no session: the time (disabled), then "Open Vantrel", chosen with the keyboard.
    const QRect at = stage.x.windowGeometry(*icon);
    QVERIFY(stage.x.click(*icon, at.width() / 2, at.height() / 2));
    const std::optional<QString> menu = waitForProgramWindow(stage.x, true);
    QVERIFY2(menu, "the menu never opened");
    // Drawn, it is up and takes keys; a menu's accessible items are not in the tree a screen reader walks.
    QVERIFY2(QTest::qWaitFor([&] { return drawn(stage.x.grab(*menu)); }, 15000), "the menu was never drawn");
    QVERIFY(stage.x.pressKeys(QStringLiteral("Down"), 1));
    QVERIFY(stage.x.pressKeys(QStringLiteral("Return"), 1));

    QVERIFY2(windowShowsAtItsSize(stage), program.output().constData());
    QVERIFY(program.isRunning());
  }

  void aSecondStartShowsTheHiddenWindow() {
    DesktopStage stage;
    QVERIFY2(stage.problem().isEmpty(), qPrintable(stage.problem()));
    QTemporaryDir home;
    DesktopProgram first(stage, home.path(), {}, {}, kStartedAtSignIn);
    std::optional<QString> icon;
    QVERIFY(openedToTheTray(stage.x, icon));

    DesktopProgram second(stage, home.path());
    const std::optional<int> exitCode = second.waitForExit(10000);
    QVERIFY2(exitCode == 0, second.stop().constData());
    QVERIFY2(windowShowsAtItsSize(stage), first.output().constData());
  }

  // Nowhere to wait, so it does not: the window shows at once, says why, and stays once that notice has gone.
  void withoutATrayHostTheWindowShows() {
    DesktopStage stage(DesktopStage::Tray::None);
    QVERIFY2(stage.problem().isEmpty(), qPrintable(stage.problem()));
    QTemporaryDir home;
    DesktopProgram program(stage, home.path(), {}, {}, kStartedAtSignIn);

    QVERIFY2(windowShowsAtItsSize(stage), program.output().constData());
    const QString noTray = QStringLiteral("No system tray found: Vantrel is controlled from this window.");
    QVERIFY2(stage.tree.waitFor(noTray), qPrintable(stage.tree.describe()));
    QTRY_VERIFY_WITH_TIMEOUT(!stage.tree.inViewNow(noTray), 10000);
    QVERIFY2(program.isRunning(), program.output().constData());
    QVERIFY2(windowShowsAtItsSize(stage), program.output().constData());
  }
};

QTEST_MAIN(TestAutostart)
#include "test_autostart.moc"
