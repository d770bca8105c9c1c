// The real program on a Wayland desktop (headless sway with two outputs, XWayland, the screen-sharing portals),
// started as a desktop starts it: an XWayland DISPLAY beside the Wayland one. It must record through the desktop's
// own ways, say what the desktop withholds, and never send XWayland's black screen as a screenshot.
#include "accessible_tree.h"
#include "desktop_bus.h"
#include "desktop_run.h"
#include "dev_service.h"
#include "ends_with_the_test.h"
#include "isolated_environment.h"
#include "program_prefs.h"
#include "wayland_desktop.h"
#include "x_session.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace vantrel::test;

namespace {

const QString kPatternAppId = QStringLiteral("org.example.Pattern");
const QString kPatternName = QStringLiteral("Pattern Viewer");
// A desktop the program does not know: not wlroots to it, so the screen-sharing portal is its way to capture.
const QString kPortalDesktop = QStringLiteral("Budgie");

// A desktop with what a screen reader needs on its bus, the program's service and a window showing the known
// picture on the second output.
struct WaylandStage {
  explicit WaylandStage(bool portals)
      : desktop(WaylandDesktop::Options{.portals = portals}),
        x(desktop.xDisplay()),
        // A desktop without its portals has no session bus: the program gets one of the test's own.
        bus(desktop.busAddress().isEmpty() ? std::make_unique<DesktopBus>()
                                           : std::make_unique<DesktopBus>(desktop.busAddress())),
        service(DevService::Options{.autoApprove = true}),
        tree(bus->accessibilityAddress()) {
    if (!desktop.isRunning()) return;
    desktop.showPattern(
        pattern, {QStringLiteral("--app-id"), kPatternAppId, QStringLiteral("--output"), QStringLiteral("HEADLESS-2")});
  }
  ~WaylandStage() { endProgram(pattern); }

  QString problem() const {
    if (!desktop.isRunning()) return desktop.whyNot();
    if (!bus->isRunning()) return bus->errorString();
    if (!service.isRunning()) return service.errorString();
    if (pattern.state() != QProcess::Running) return QStringLiteral("the pattern client did not stay");
    return {};
  }

  // The program as the desktop starts it, in `home`, with the pattern's desktop entry installed there. Told it runs on
  // `desktopName`: on sway it takes screencopy's way; on a desktop it does not know as wlroots, the portal's.
  std::unique_ptr<DesktopProgram> startProgram(const QString& home,
                                               const QString& desktopName = QStringLiteral("sway")) const {
    QDir(home).mkpath(QStringLiteral("data/applications"));
    QFile entry(home + u"/data/applications/" + kPatternAppId + u".desktop");
    if (entry.open(QIODevice::WriteOnly)) {
      entry.write("[Desktop Entry]\nType=Application\nName=" + kPatternName.toUtf8() + "\nExec=/bin/true\n");
    }
    QProcessEnvironment environment = isolatedEnvironment(home);
    desktop.addTo(environment);
    bus->addTo(environment);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), desktopName);
    return std::make_unique<DesktopProgram>(
        environment,
        QStringList{QStringLiteral(VANTREL_DESKTOP_PATH), QStringLiteral("--service-origin"), service.origin()});
  }

  // The screenshots the service stored, as images, in the order of their names.
  QList<QImage> storedScreenshots() const {
    QStringList files;
    QDirIterator found(service.dataDir() + u"/screenshots", {QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (found.hasNext()) files << found.next();
    files.sort();
    QList<QImage> images;
    for (const QString& file : files) images << QImage(file);
    return images;
  }

  bool receivedScreenshots(int count, int timeoutMs) {
    return QTest::qWaitFor(
        [&] { return service.journal(QStringLiteral("/api/v1/me/tracking/screenshots")).size() >= count; }, timeoutMs);
  }

  WaylandDesktop desktop;
  XSession x;
  std::unique_ptr<DesktopBus> bus;
  DevService service;
  AccessibleTree tree;
  QProcess pattern;
};

// From the welcome screen of a clean profile to a running session on the first project.
bool startTracking(DesktopWindow& window) {
  return walkThroughOnboarding(window) && pickFirstProject(window) && window.click(control::kStart, control::kButton);
}

// The known picture's quadrants: red, green, blue, white.
bool showsThePattern(const QImage& image) {
  const int w = image.width();
  const int h = image.height();
  return image.pixelColor(w / 4, h / 4) == QColor(255, 0, 0) &&
         image.pixelColor(3 * w / 4, h / 4) == QColor(0, 255, 0) &&
         image.pixelColor(w / 4, 3 * h / 4) == QColor(0, 0, 255) &&
         image.pixelColor(3 * w / 4, 3 * h / 4) == QColor(255, 255, 255);
}

// Wholly black, as XWayland's root window reads on a Wayland desktop.
bool isBlack(const QImage& image) {
  const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      if (qRed(line[x]) || qGreen(line[x]) || qBlue(line[x])) return false;
    }
  }
  return true;
}

// Where a test keeps what it saw for a person to look at: VANTREL_TEST_PICTURES when set.
void keepPicture(const QImage& image, const QString& name) {
  const QString folder = qEnvironmentVariable("VANTREL_TEST_PICTURES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  if (!image.save(folder + u'/' + name + u".png"))
    qWarning("could not keep %s in %s", qPrintable(name), qPrintable(folder));
}

}  // namespace

class TestWaylandSession : public QObject {
  Q_OBJECT

 private slots:
  // On sway the compositor's screencopy copies both outputs, the second with its known picture. On a desktop the
  // program does not know as wlroots the portal shares the output its chooser answers (sway's portal shares one a
  // session): the first, where the program's own window is. Never black either way; and activity is the active time
  // the compositor tells, with no counts made up, in the focused window's name.
  void recordsThroughTheDesktopsOwnWays_data() {
    QTest::addColumn<QString>("desktopName");
    QTest::addColumn<QList<QSize>>("captured");
    QTest::addColumn<QString>("notice");
    QTest::newRow("sway: the compositor's screencopy")
        << "sway" << QList<QSize>{{1280, 800}, {1024, 768}} << "Activity is measured as active time only";
    // One screen of two shared is said too.
    QTest::newRow("elsewhere: the screen-sharing portal")
        << kPortalDesktop << QList<QSize>{{1280, 800}} << "This desktop limits what Vantrel records";
  }
  void recordsThroughTheDesktopsOwnWays() {
    QFETCH(QString, desktopName);
    QFETCH(QList<QSize>, captured);
    WaylandStage stage(true);
    QVERIFY2(stage.problem().isEmpty(), qPrintable(stage.problem()));
    QVERIFY(stage.desktop.chooseOutput(QStringLiteral("HEADLESS-1")));
    // A capture a minute, so that a minute's work is one window.
    QVERIFY(stage.service.setProfileFields({{"screenshotsPerTenMinutes", 10}, {"screenshotIntervalMinutes", 1}}));
    QTemporaryDir home;
    const std::unique_ptr<DesktopProgram> program = stage.startProgram(home.path(), desktopName);
    DesktopWindow window(stage.x, stage.tree);
    QVERIFY2(window.find(), program->output().constData());
    QVERIFY2(startTracking(window), program->output().right(3000).constData());
    QVERIFY2(stage.receivedScreenshots(int(captured.size()), 30000),
             qPrintable(QString::fromLocal8Bit(program->output()) + stage.desktop.readableDiagnostics()));

    // The user works in the pattern's window for the rest of the minute: keys typed there, through the compositor.
    QVERIFY(stage.desktop.swaymsg({u"[app_id=" + kPatternAppId + u']', QStringLiteral("focus")}));
    QDeadlineTimer minute(70000);
    while (!minute.hasExpired() && stage.service.activityWindows().size() < 2) {
      QVERIFY(stage.desktop.typeText(QStringLiteral("work")));
      QTest::qWait(1000);
    }
    QVERIFY(stage.receivedScreenshots(2 * int(captured.size()), 20000));

    // Each output twice, never black; the second output's the pattern (the service keeps no capture order).
    const QList<QImage> images = stage.storedScreenshots();
    QCOMPARE(images.size(), 2 * captured.size());
    for (const QImage& image : images) {
      QCOMPARE(std::count_if(images.begin(), images.end(),
                             [&image](const QImage& other) { return other.size() == image.size(); }),
               2);
      QVERIFY(captured.contains(image.size()));
      QVERIFY(!isBlack(image));
      if (image.size() == QSize(1024, 768)) QVERIFY(showsThePattern(image));
    }

    const QJsonObject worked = stage.service.activityWindows().value(1);
    QVERIFY2(worked.value(QStringLiteral("activityPercent")).toInt() > 10, QJsonDocument(worked).toJson().constData());
    for (const char* count : {"keyboardStrokes", "mouseClicks", "mouseScrolls", "mouseMovements"}) {
      QCOMPARE(worked.value(QLatin1String(count)).toInt(), 0);
    }
    QCOMPARE(worked.value(QStringLiteral("activeApp")).toString(), kPatternName);

    // The home screen says what this desktop withholds, briefly beside the screenshot panel.
    QFETCH(QString, notice);
    QVERIFY(window.shows(notice));
    const bool portal = desktopName == kPortalDesktop;
    keepPicture(window.grab(),
                portal ? QStringLiteral("wayland_home_portal") : QStringLiteral("wayland_home_screencopy"));
    if (portal) {
      // The leave the portal gave is kept for the next start.
      const std::optional<QJsonObject> prefs = ProgramPrefs(home.path()).read();
      QVERIFY(prefs && ProgramPrefs::contains(*prefs, QStringLiteral("screen_capture_grant")));
    }
  }

  // The leave to share the screen, given once, holds for the next start: its portal session starts without asking,
  // though the chooser would now decline.
  void theLeaveGivenOnceHoldsForTheNextStart() {
    WaylandStage stage(true);
    QVERIFY2(stage.problem().isEmpty(), qPrintable(stage.problem()));
    QVERIFY(stage.desktop.chooseOutput(QStringLiteral("HEADLESS-1")));
    QTemporaryDir home;
    {
      const std::unique_ptr<DesktopProgram> program = stage.startProgram(home.path(), kPortalDesktop);
      DesktopWindow window(stage.x, stage.tree);
      QVERIFY(window.find());
      QVERIFY(startTracking(window));
      QVERIFY(stage.receivedScreenshots(1, 30000));
      QTRY_VERIFY_WITH_TIMEOUT(ProgramPrefs::contains(ProgramPrefs(home.path()).read().value_or(QJsonObject()),
                                                      QStringLiteral("screen_capture_grant")),
                               10000);
      program->stop();
      QVERIFY(window.waitUntilGone());
    }
    QVERIFY(stage.desktop.chooseOutput(QString()));

    const std::unique_ptr<DesktopProgram> program = stage.startProgram(home.path(), kPortalDesktop);
    DesktopWindow window(stage.x, stage.tree);
    QVERIFY(window.find());
    // The session the last run left goes on from the banner.
    QVERIFY(window.click(control::kResume, control::kButton));
    QVERIFY2(stage.receivedScreenshots(2, 30000), program->output().right(3000).constData());
    for (const QImage& image : stage.storedScreenshots()) QVERIFY(!isBlack(image));
  }

  // A user who declines to share the screen is told so on the home screen, and nothing is sent as a screenshot;
  // the time and the active time are still tracked.
  void aDeclinedShareIsSaidAndNothingIsSent() {
    WaylandStage stage(true);
    QVERIFY2(stage.problem().isEmpty(), qPrintable(stage.problem()));
    QVERIFY(stage.desktop.chooseOutput(QString()));
    QTemporaryDir home;
    const std::unique_ptr<DesktopProgram> program = stage.startProgram(home.path(), kPortalDesktop);
    DesktopWindow window(stage.x, stage.tree);
    QVERIFY(window.find());
    QVERIFY(startTracking(window));
    QVERIFY(window.shows(QStringLiteral("This desktop limits what Vantrel records"), {}, 30000));
    QVERIFY(window.shows(
        QStringLiteral("Your time is still tracked.\n"
                       "Screenshots are off: screen sharing was not allowed. Vantrel asks again "
                       "when it starts next.\n"
                       "Activity is active time only: this Wayland desktop doesn't let apps count keys and clicks, "
                       "so they show as 0.")));
    keepPicture(window.grab(), QStringLiteral("wayland_home_declined"));
    QVERIFY(window.shows(control::kPause, control::kButton));
    QCOMPARE(stage.service.journal(QStringLiteral("/api/v1/me/tracking/screenshots")).size(), 0);
    QVERIFY(stage.storedScreenshots().isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestWaylandSession)
#include "test_wayland_session.moc"
