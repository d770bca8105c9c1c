#include "await_task.h"
#include "desktop/tray_service.h"
#include "log_capture.h"
#include "screen_fixture.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "tracking/tracker_provider.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kWebsite = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
const QStringList kIdleMenu{"time!", "-", "open", "-", "quit"};
const QStringList kActiveMenu{"time!", "-", "pause", "end", "open", "-", "quit"};
const QStringList kPausedMenu{"time!", "-", "resume", "end", "open", "-", "quit"};

enum class Reached { idle, active, paused, completed };

}  // namespace

Q_DECLARE_METATYPE(Reached)

// The tray service in the app's object graph, its tracker against the local service; the tray and the window are
// the recording ports of the fixture.
class TestTrayService : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<ScreenFixture> m_app;

  TrackerProvider& tracker() { return m_app->context.tracker; }
  AssignedProjects& projects() { return m_app->context.projects; }
  UnendedSession& unended() { return m_app->context.unended; }
  TrayService& tray() { return m_app->services.tray(); }
  RecordingTrayIcon& icon() { return m_app->trayIcon; }
  RecordingWindowControl& window() { return m_app->windowControl; }

  void initTest() override {
    m_app = std::make_unique<ScreenFixture>(ScreenFixture::Options{.origin = service().origin(), .store = true});
    m_app->signIn(service().issueAccessToken());
  }
  void cleanupTest() override { m_app.reset(); }

  void startSession() {
    awaitTask(projects().fetch());
    QVERIFY(!projects().isEmpty());
    projects().select(projects().projects().first());
    awaitTask(tracker().start());
    QCOMPARE(tracker().status(), TimerStatus::active);
  }

  void click(const QString& key) {
    const int id = icon().idOf(key);
    QVERIFY2(id != 0, qPrintable(key + " is not in the menu " + icon().menuKeys().join(' ')));
    emit icon().menuItemClicked(id);
  }

 private slots:
  void theMenuFollowsTheSessionsStatus_data() {
    QTest::addColumn<Reached>("reached");
    QTest::addColumn<QStringList>("menu");
    // The time of the last change of status: the menu is not rebuilt as the clock runs.
    QTest::addColumn<QString>("time");
    QTest::newRow("no session") << Reached::idle << kIdleMenu << "00:00:00";
    QTest::newRow("running") << Reached::active << kActiveMenu << "00:00:00";
    QTest::newRow("paused") << Reached::paused << kPausedMenu << "00:00:03";
    QTest::newRow("ended, figures on show") << Reached::completed << kIdleMenu << "00:00:00";
  }

  void theMenuFollowsTheSessionsStatus() {
    QFETCH(Reached, reached);
    QFETCH(QStringList, menu);
    QFETCH(QString, time);
    tray().init(tracker());
    if (reached != Reached::idle) startSession();
    m_app->time.advance(3s);
    if (reached == Reached::paused) awaitTask(tracker().pause());
    if (reached == Reached::completed) awaitTask(tracker().end());

    QCOMPARE(icon().menuKeys(), menu);
    QCOMPARE(icon().labelOf("time"), time);
    QCOMPARE(icon().labelOf("open"), QStringLiteral("Open Vantrel"));
    QCOMPARE(icon().labelOf("quit"), QStringLiteral("Quit Vantrel"));
    if (menu.contains("end")) QCOMPARE(icon().labelOf("end"), QStringLiteral("End Session\u2026"));
    if (menu.contains("pause")) QCOMPARE(icon().labelOf("pause"), QStringLiteral("Pause"));
    if (menu.contains("resume")) QCOMPARE(icon().labelOf("resume"), QStringLiteral("Resume"));
    QVERIFY(!icon().icon.isNull());
  }

  // The menu is rebuilt on a change of status only; a click on an item of a menu since replaced does nothing.
  void pausingAndResumingFromTheMenu() {
    startSession();
    tray().init(tracker());
    m_app->time.advance(65s);
    QCOMPARE(icon().menus.size(), 1);
    const int stalePause = icon().idOf("pause");

    click("pause");
    QVERIFY(QTest::qWaitFor([&] { return service().sessionCalls().size() == 2; }, 10000));
    QCOMPARE(tracker().status(), TimerStatus::paused);
    QCOMPARE(icon().menuKeys(), kPausedMenu);
    QCOMPARE(icon().labelOf("time"), QStringLiteral("00:01:05"));
    QCOMPARE(icon().menus.size(), 2);

    click("resume");
    QVERIFY(QTest::qWaitFor([&] { return service().sessionCalls().size() == 3; }, 10000));
    QCOMPARE(tracker().status(), TimerStatus::active);
    QCOMPARE(icon().menuKeys(), kActiveMenu);
    emit icon().menuItemClicked(stalePause);
    emit icon().menuItemClicked(9999);
    QTest::qWait(50);
    QCOMPARE(tracker().status(), TimerStatus::active);
    QCOMPARE(service().sessionCalls(), QStringList({"start", "pause", "resume"}));
  }

  // A session the service still holds open, picked up at 3:07:40 and tracked on for two seconds.
  void theTooltipCarriesTheSessionsTime() {
    const QString record = QStringLiteral(R"({"timeLogId":"c0ffee00-0000-4000-8000-000000000001","projectId":"%1",)"
                                          R"("projectName":"Website Redesign","startedAt":"2026-03-02T08:00:00.000",)"
                                          R"("elapsedSeconds":11260,"savedAt":"2026-03-02T11:07:40.000"})")
                               .arg(kWebsite);
    awaitTask(m_app->storage.setString(QStringLiteral("live_session"), record));
    QVERIFY(service().failNext(kStart, 409, "You already have an active timer"));
    awaitTask(projects().fetch());
    projects().select(projects().projects().first());
    awaitTask(tracker().start());
    QVERIFY(unended().isOffered());
    tray().init(tracker());
    QCOMPARE(icon().toolTips.last(), QStringLiteral("Vantrel \u00B7 00:00:00"));

    awaitTask(tracker().resumeUnendedSession());
    QCOMPARE(tracker().status(), TimerStatus::active);
    const qsizetype menusAtResume = icon().menus.size();
    m_app->time.advance(2s);

    QCOMPARE(icon().toolTips.last(), QStringLiteral("Vantrel \u00B7 03:07:42"));
    // The menu keeps the time of the moment the session started running again.
    QCOMPARE(icon().menus.size(), menusAtResume);
    QCOMPARE(icon().labelOf("time"), QStringLiteral("03:07:40"));
  }

  void endAndOpenBringTheWindowForward_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("end, minimised") << "end" << true << QStringList{"restore", "show", "focus"};
    QTest::newRow("end, behind others") << "end" << false << QStringList{"show", "focus"};
    QTest::newRow("open, minimised") << "open" << true << QStringList{"restore", "show", "focus"};
  }

  // The session is ended in the window, where it can be confirmed: until then it runs on.
  void endAndOpenBringTheWindowForward() {
    QFETCH(QString, key);
    QFETCH(bool, minimized);
    QFETCH(QStringList, calls);
    startSession();
    tray().init(tracker());
    window().minimized = minimized;
    window().calls.clear();

    click(key);

    QCOMPARE(window().calls, calls);
    m_app->time.advance(2s);
    QCOMPARE(tracker().status(), TimerStatus::active);
    QCOMPARE(service().sessionCalls(), QStringList({"start"}));
  }

  // Quitting closes the window and with it the program; the time log stays open for the next start to pick up.
  void quitLeavesTheSessionOpen() {
    startSession();
    tray().init(tracker());
    window().calls.clear();

    click("quit");

    QCOMPARE(window().calls, QStringList({"destroy"}));
    QCOMPARE(tracker().status(), TimerStatus::active);
    QCOMPARE(service().sessionCalls(), QStringList({"start"}));
    QVERIFY(m_app->storage.getString(QStringLiteral("live_session")));
  }

  void pressesOnTheIconOpenTheMenu_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("popUps");
    QTest::newRow("left") << Qt::LeftButton << 1;
    QTest::newRow("right") << Qt::RightButton << 1;
    QTest::newRow("middle") << Qt::MiddleButton << 0;
  }

  void pressesOnTheIconOpenTheMenu() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, popUps);
    tray().init(tracker());
    emit icon().pressed(button);
    QCOMPARE(icon().popUps, popUps);
    QVERIFY(window().calls.isEmpty());
  }

  // init runs again with each new root view: the icon is wired once, and each tick still sets one tooltip.
  void aSecondInitWiresNothingTwice() {
    tray().init(tracker());
    startSession();
    tray().init(tracker());
    const qsizetype menus = icon().menus.size();
    const qsizetype tips = icon().toolTips.size();

    emit icon().pressed(Qt::LeftButton);
    m_app->time.advance(1s);

    QCOMPARE(icon().popUps, 1);
    QCOMPARE(icon().toolTips.size(), tips + 1);
    QCOMPARE(icon().menus.size(), menus);
  }

  void aDesktopWithoutATrayIsToldOnce() {
    icon().available = false;
    LogCapture logs;
    tray().init(tracker());
    tray().init(tracker());
    QVERIFY(!tray().isIconShown());
    QCOMPARE(logs.count("No system tray on this desktop"), 1);
  }
};

QTEST_MAIN(TestTrayService)
#include "test_tray_service.moc"
