#include "app_fixture.h"
#include "await_task.h"
#include "core/error_reporting.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "tracking/session_storage.h"
#include "tracking/sleep_pause.h"
#include "tracking/tracker_provider.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kWait = 10000;

}  // namespace

// The machine's sleep against a running session, on virtual time, the service real: an announced sleep is held until
// the session is paused on disk and the service told (or the bound passes); one nobody announced is found by the
// clock's sleep reading once it is over. Either way the sleep is not tracked time.
class TestSleepPause : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<AppFixture> m_app;

  TrackerProvider& tracker() { return m_app->context.tracker; }
  SleepPause& sleepPause() { return m_app->context.sleepPause; }
  FakeSystemSleep& sleep() { return m_app->systemSleep; }
  VirtualTime& time() { return m_app->time; }

  void initTest() override {
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.origin = service().origin(), .store = true});
    m_app->signIn(service().issueAccessToken());
    awaitTask(m_app->context.projects.fetch());
    QVERIFY(!m_app->context.projects.isEmpty());
    m_app->context.projects.select(m_app->context.projects.projects().first());
  }
  void cleanupTest() override {
    QVERIFY(service().clearScripts());
    m_app.reset();
  }

  void startSession(std::chrono::seconds tracked) {
    awaitTask(tracker().start());
    QCOMPARE(tracker().status(), TimerStatus::active);
    time().advance(tracked);
  }

  // The live record as the preferences file on disk holds it, not as the store has it in memory.
  QJsonObject liveRecordOnDisk() {
    const QString live = m_app->preferencesOnDisk()[SessionStorage::kKey].toString();
    return QJsonDocument::fromJson(live.toUtf8()).object();
  }

 private slots:
  void anAnnouncedSleepIsHeldUntilThePauseIsOnDisk_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("the service answers") << QString();
    QTest::newRow("the service fails") << QStringLiteral("fail");
    QTest::newRow("the connection drops") << QStringLiteral("drop");
    QTest::newRow("the service does not answer") << QStringLiteral("hang");
  }
  void anAnnouncedSleepIsHeldUntilThePauseIsOnDisk() {
    QFETCH(QString, fault);
    startSession(67s);
    if (fault == u"fail") QVERIFY(service().failNext(kPause, 500, QStringLiteral("Boom")));
    if (fault == u"drop") QVERIFY(service().dropNext(kPause, 2));
    if (fault == u"hang") QVERIFY(service().delayNext(kPause, 20s));
    QJsonObject recordAtRelease;
    QStringList callsAtReleaseSeen;
    sleep().atRelease = [&] {
      recordAtRelease = liveRecordOnDisk();
      callsAtReleaseSeen = service().sessionCalls();
    };

    sleep().announce();
    QCOMPARE(tracker().status(), TimerStatus::paused);
    if (fault == u"drop" || fault == u"hang") {
      // Only the bound lets it go: the record reaches the disk first, the service's answer does not come in time (a
      // request sent again after a lost connection waits for its retry).
      QTRY_COMPARE_WITH_TIMEOUT(liveRecordOnDisk()[QStringLiteral("elapsedSeconds")].toInt(), 67, kWait);
      time().advance(SleepPause::kReleaseWithin - 1ms);
      QVERIFY(!sleep().isReleased());
      time().advance(1ms);
    }
    QTRY_VERIFY_WITH_TIMEOUT(sleep().isReleased(), kWait);
    QCOMPARE(recordAtRelease[QStringLiteral("elapsedSeconds")].toInt(), 67);
    // Told before the release, whatever its answer; not waited for past the bound.
    if (fault != u"drop" && fault != u"hang") QCOMPARE(callsAtReleaseSeen.mid(0, 2), QStringList({"start", "pause"}));
    QVERIFY(!sleepPause().slept());  // the notice waits for the wake

    time().sleepMachine(7h + 12min);
    sleep().wake();
    QCOMPARE(sleepPause().slept(), std::optional(std::chrono::milliseconds(7h + 12min)));
    time().advance(30s);
    QCOMPARE(tracker().elapsed(), 67s);
    QCOMPARE(tracker().status(), TimerStatus::paused);

    awaitTask(tracker().resume());
    QVERIFY(!sleepPause().slept());
    time().advance(3s);
    QCOMPARE(tracker().elapsed(), 70s);
  }

  void aStartOnItsWayIsPausedWhenItLands() {
    QVERIFY(service().delayNext(kStart, 400ms));
    auto starting = tracker().start();
    QVERIFY(tracker().isStarting());
    sleep().announce();
    QVERIFY(!sleep().isReleased());
    QTRY_VERIFY_WITH_TIMEOUT(sleep().isReleased(), kWait);
    QCOMPARE(tracker().status(), TimerStatus::paused);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), QStringList({"start", "pause"}), kWait);
    time().sleepMachine(2h);
    sleep().wake();
    QCOMPARE(sleepPause().slept(), std::optional(std::chrono::milliseconds(2h)));
    awaitTask(std::move(starting));
  }

  void aSessionNotRunningIsLeftAsItWas_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("no session") << QStringLiteral("idle");
    QTest::newRow("paused by the user, the pause on its way") << QStringLiteral("paused");
    QTest::newRow("the day complete") << QStringLiteral("completed");
  }
  void aSessionNotRunningIsLeftAsItWas() {
    QFETCH(QString, state);
    QStringList calls;
    if (state != u"idle") {
      startSession(40s);
      if (state == u"paused") {
        QVERIFY(service().delayNext(kPause, 500ms));
        startDetached(tracker().pause(), QStringLiteral("test"));
      } else {
        awaitTask(tracker().end());
      }
      calls = QStringList{"start", state == u"paused" ? "pause" : "stop"};
    }
    const TimerStatus before = tracker().status();

    sleep().announce();
    QVERIFY(sleep().isReleased());  // at once: nothing to wait for
    time().sleepMachine(8h);
    sleep().wake();
    time().advance(5s);
    QVERIFY(!sleepPause().slept());
    QCOMPARE(tracker().status(), before);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), calls, kWait);
  }

  void anUnannouncedSleepIsFoundByTheClock_data() {
    QTest::addColumn<std::chrono::milliseconds>("slept");
    QTest::addColumn<int>("wallClockMovedHours");
    QTest::addColumn<bool>("paused");
    QTest::newRow("slept a night") << std::chrono::milliseconds(7h + 12min) << 0 << true;
    QTest::newRow("slept a few seconds") << std::chrono::milliseconds(5s) << 0 << true;
    QTest::newRow("the reading wavers") << std::chrono::milliseconds(20ms) << 0 << false;
    QTest::newRow("the wall clock set ahead") << std::chrono::milliseconds(0) << 3 << false;
    QTest::newRow("the wall clock set back") << std::chrono::milliseconds(0) << -3 << false;
  }
  void anUnannouncedSleepIsFoundByTheClock() {
    QFETCH(std::chrono::milliseconds, slept);
    QFETCH(int, wallClockMovedHours);
    QFETCH(bool, paused);
    startSession(10s);
    time().setNow(time().now().addSecs(wallClockMovedHours * 3600));
    time().sleepMachine(slept);
    time().advance(1s);  // the first tick after it

    QCOMPARE(tracker().status(), paused ? TimerStatus::paused : TimerStatus::active);
    QCOMPARE(sleepPause().slept(), paused ? std::optional(slept) : std::nullopt);
    time().advance(4s);
    // The sleep is not tracked: the stretch ends where the sleep began, what was awake after it counted.
    QCOMPARE(tracker().elapsed(), paused ? 11s : 15s + slept);
    if (!paused) return;
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), QStringList({"start", "pause"}), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(liveRecordOnDisk()[QStringLiteral("elapsedSeconds")].toInt(), 11, kWait);
  }

  // A program frozen before it heard the announcement (nothing held the sleep back) hears it on waking, before any
  // tick: the sleep is over, and is left out as one nobody announced.
  void aSleepAnnouncedOnlyOnWakingIsLeftOut() {
    startSession(10s);
    time().sleepMachine(7h);
    sleep().announce();
    sleep().wake();
    QVERIFY(sleep().isReleased());
    QCOMPARE(tracker().status(), TimerStatus::paused);
    QCOMPARE(sleepPause().slept(), std::optional(std::chrono::milliseconds(7h)));
    time().advance(5s);
    QCOMPARE(tracker().elapsed(), 10s);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), QStringList({"start", "pause"}), kWait);
  }

  // The service hears of the pause before the resume the user makes while the pause's record is being written.
  void aResumeRightAfterTheSleepReachesTheServiceAfterThePause() {
    startSession(10s);
    time().sleepMachine(1h);
    time().advance(1s);  // the first tick after it
    QCOMPARE(tracker().status(), TimerStatus::paused);
    awaitTask(tracker().resume());
    QCOMPARE(tracker().status(), TimerStatus::active);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), QStringList({"start", "pause", "resume"}), kWait);
  }

  void sleepingAgainBeforeResumingAddsUp() {
    startSession(20s);
    sleep().announce();
    QTRY_VERIFY_WITH_TIMEOUT(sleep().isReleased(), kWait);
    time().sleepMachine(2h);
    sleep().wake();
    time().advance(1min);
    sleep().announce();
    QVERIFY(sleep().isReleased());
    time().sleepMachine(1h + 30min);
    sleep().wake();
    QCOMPARE(sleepPause().slept(), std::optional(std::chrono::milliseconds(3h + 30min)));
    awaitTask(tracker().end());
    QVERIFY(!sleepPause().slept());
    QCOMPARE(tracker().lastSessionDuration(), 20s);
  }
};

QTEST_GUILESS_MAIN(TestSleepPause)
#include "test_sleep_pause.moc"
