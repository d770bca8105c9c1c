// The tray icon in a real X11 notification area (trayer, started with the stage's X server): it docks, and its menu,
// opened and chosen from with real pointer clicks, pauses and resumes the running session.
#include "desktop_run.h"
#include "dev_service.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <optional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The rows of a menu's picture that hold an item, top to bottom: bands of rows that differ from the menu's
// background and are too tall for a separator line.
QList<QPair<int, int>> itemBands(const QImage& menu) {
  const QRgb background = menu.pixel(menu.width() / 2, 1);
  QList<QPair<int, int>> bands;
  int bandStart = -1;
  for (int y = 0; y <= menu.height(); ++y) {
    bool marked = false;
    for (int x = 4; y < menu.height() && x < menu.width() - 4 && !marked; ++x) {
      const QRgb pixel = menu.pixel(x, y);
      marked = std::abs(qGray(pixel) - qGray(background)) > 60;
    }
    if (marked && bandStart < 0) bandStart = y;
    if (!marked && bandStart >= 0) {
      if (y - bandStart >= 5) bands.append({bandStart, y});
      bandStart = -1;
    }
  }
  return bands;
}

}  // namespace

class TestTray : public DesktopSuite {
  Q_OBJECT

  // The program's small windows on display, by size: the docked icon (at most 64 px high) or its open menu.
  std::optional<QString> programWindow(bool menu) {
    for (const QString& id : stage().x.visibleWindowsOfClass("Vantrel")) {
      const QRect geometry = stage().x.windowGeometry(id);
      const bool small = geometry.height() <= 64 && geometry.width() <= 64;
      const bool menuShaped = geometry.height() > 64 && geometry.height() < 400 && geometry.width() < 360;
      if ((menu && menuShaped) || (!menu && small && geometry.width() > 0)) return id;
    }
    return std::nullopt;
  }

  std::optional<QString> waitForProgramWindow(bool menu) {
    std::optional<QString> id;
    if (!QTest::qWaitFor([&] { return (id = programWindow(menu)).has_value(); }, 15000)) return std::nullopt;
    return id;
  }

  // Opens the icon's menu with a left click and clicks its `row`-th item (0 is the session's time).
  bool chooseFromMenu(const QString& icon, int row) {
    const QRect at = stage().x.windowGeometry(icon);
    if (!stage().x.click(icon, at.width() / 2, at.height() / 2)) return false;
    const std::optional<QString> menu = waitForProgramWindow(true);
    if (!menu) {
      qWarning("the menu never opened");
      return false;
    }
    QThread::msleep(300);  // its first paint
    const QImage picture = stage().x.grab(*menu);
    const QList<QPair<int, int>> bands = itemBands(picture);
    if (bands.size() != 5) {
      qWarning("the menu shows %d items, not the 5 of a running session", int(bands.size()));
      picture.save(QDir::temp().filePath("vantrel_tray_menu.png"));
      return false;
    }
    const int y = (bands[row].first + bands[row].second) / 2;
    return stage().x.click(*menu, picture.width() / 3, y);
  }

 private slots:
  void theDockedIconsMenuPausesAndResumes() {
    QTemporaryDir home;
    DesktopProgram program(stage(), home.path());
    DesktopWindow window(stage());
    QVERIFY2(window.find(), "the window never showed");

    // Docked: the clock sits in the panel, drawn in the app's violet.
    const std::optional<QString> icon = waitForProgramWindow(false);
    QVERIFY2(icon, "the icon never docked");
    const QImage docked = stage().x.grab(*icon);
    QVERIFY(!docked.isNull());
    const QRgb centre = docked.pixel(docked.width() / 2 + 3, docked.height() / 2 + 4);
    QVERIFY2(qBlue(centre) > 150 && qRed(centre) < 140, qPrintable(QColor(centre).name()));

    QVERIFY(walkThroughOnboarding(window));
    QVERIFY(pickFirstProject(window));
    QVERIFY(window.click(control::kStart, control::kButton));
    QVERIFY(stage().receivedTracking("start"));
    QVERIFY(window.shows(control::kPause, control::kButton));

    // time, Pause, End Session…, Open Vantrel, Quit Vantrel
    QVERIFY(chooseFromMenu(*icon, 1));
    QVERIFY(stage().receivedTracking("pause"));
    QVERIFY2(window.shows(control::kResume, control::kButton), "the window does not show the pause");

    // time, Resume, End Session…, Open Vantrel, Quit Vantrel
    QVERIFY(chooseFromMenu(*icon, 1));
    QVERIFY(stage().receivedTracking("resume"));
    QVERIFY2(window.shows(control::kPause, control::kButton), "the window does not show the resume");

    QCOMPARE(stage().service.sessionCalls(), QStringList({"start", "pause", "resume"}));
    QVERIFY(program.isRunning());
  }
};

QTEST_MAIN(TestTray)
#include "test_tray.moc"
