#include "app_fixture.h"
#include "await_task.h"
#include "fake_native_side.h"
#include "kolkata_time_zone.h"
#include "log_capture.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "shell/storage_service.h"
#include "tracking/offline_session_store.h"
#include "tracking/session_storage.h"
#include "tracking/sync_manager.h"
#include "tracking/tracker_provider.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

// A session started without a network, on virtual time: what each tick keeps on this computer, and when the kept
// work goes to the local service.
class TestOfflineSessions : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<AppFixture> m_app;
  std::unique_ptr<FakeNativeSide> m_native;
  std::unique_ptr<OfflineSessionStore> m_store;

  TrackerProvider& tracker() { return m_app->context.tracker; }
  AssignedProjects& projects() { return m_app->context.projects; }
  SessionSampler& sampler() { return m_app->context.sampler; }
  QList<SessionRecord> records() { return m_store->loadAll(); }

  void initTest() override {
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.origin = service().origin(), .store = true});
    m_native = std::make_unique<FakeNativeSide>(m_app->messenger);
    m_store = std::make_unique<OfflineSessionStore>(m_app->storage, m_app->time);
    m_app->signIn(service().issueAccessToken());
    awaitTask(projects().fetch());
    QVERIFY(!projects().isEmpty());
    projects().select(projects().projects().first());
  }
  void cleanupTest() override {
    m_store.reset();
    m_native.reset();
    m_app.reset();
  }

  void goOffline() { m_app->reachability.change({ConnectionKind::none}); }
  void goOnline() { m_app->reachability.change({ConnectionKind::wifi}); }

  // Starts without a network and waits until the first tick has kept its window and files.
  void startOffline() {
    goOffline();
    const int captures = m_native->captureCount();
    awaitTask(tracker().start());
    QCOMPARE(tracker().status(), TimerStatus::active);
    QTRY_COMPARE_WITH_TIMEOUT(m_native->captureCount(), captures + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!records().isEmpty() && !records().last().screenshots.isEmpty(), 10000);
  }

  // A record as a process killed while recording leaves it.
  SessionRecord leftRecording() {
    SessionRecord record;
    record.localId = QStringLiteral("local_1700000000000000");
    record.projectId = *projects().projects().first().id;
    record.startedAt = m_app->time.now().addSecs(-3600);
    record.status = SessionRecord::kRecording;
    ActivityWindow window;
    window.windowStart = record.startedAt;
    window.windowEnd = record.startedAt.addSecs(600);
    record.activities << window;
    awaitTask(m_store->upsert(record));
    return record;
  }

 private slots:
  // A record that cannot be written is held in memory only: the home screen says so rather than look as if all is
  // kept.
  void aRecordThatCannotBeWrittenIsShown() {
    AppFixture unstored;  // no preferences store: every write fails
    FakeNativeSide native(unstored.messenger);
    Project project;
    project.id = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
    project.name = QStringLiteral("Website Redesign");
    unstored.context.projects.select(project);
    unstored.reachability.change({ConnectionKind::none});
    awaitTask(unstored.context.tracker.start());
    QCOMPARE(unstored.context.tracker.status(), TimerStatus::active);
    QVERIFY(unstored.context.recorder.isRecording());
    QVERIFY(unstored.context.recorder.writeFailed());
  }

  void aSessionWithoutNetworkIsKeptThenReplayed() {
    m_native->monitors = 2;
    startOffline();
    QVERIFY(service().sessionCalls().isEmpty());
    QVERIFY(!tracker().timeLogId());

    SessionRecord kept = records().first();
    QVERIFY(kept.localId.contains(QRegularExpression(QStringLiteral("^local_[0-9]{16}$"))));
    QCOMPARE(kept.projectId, *projects().selected()->id);
    QCOMPARE(kept.status, SessionRecord::kRecording);
    QCOMPARE(kept.activities.size(), 1);
    QCOMPARE(kept.screenshots.size(), 2);
    for (int i = 0; i < 2; ++i) {
      const ScreenshotRecord& shot = kept.screenshots[i];
      QCOMPARE(shot.filePath, sampler().screenshots()[i]);
      QCOMPARE(shot.monitorIndex, i);
      QCOMPARE(shot.monitorCount, 2);
      QCOMPARE(shot.activeApp, QStringLiteral("Code Editor"));
      QCOMPARE(shot.timezone, QStringLiteral("Asia/Kolkata"));
      QCOMPARE(shot.capturedAt, *sampler().lastScreenshotAt());
      QVERIFY(!shot.uploaded);
    }

    m_native->sendCounts({.keyboardStrokes = 4});
    m_app->time.advance(600s);  // the next tick
    QTRY_COMPARE_WITH_TIMEOUT(records().first().screenshots.size(), 4, 10000);
    QCOMPARE(records().first().activities.size(), 2);
    m_app->time.advance(30s);
    awaitTask(tracker().end());
    kept = records().first();
    QCOMPARE(kept.status, SessionRecord::kPendingSync);
    QCOMPARE(kept.elapsedSeconds, 630);
    QCOMPARE(kept.endedAt, m_app->time.now());
    // The live record stays after an offline end.
    QVERIFY(m_app->storage.containsKey(SessionStorage::kKey));

    // The network comes back: the kept session goes as it was recorded, and nothing of it stays here.
    goOnline();
    QTRY_VERIFY_WITH_TIMEOUT(records().isEmpty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->context.sync.isSyncing(), 10000);
    QCOMPARE(service().sessionCalls(), QStringList({"start", "stop"}));
    const QJsonObject timeLog = service().timeLogs().first().toObject();
    QCOMPARE(timeLog["screenshots"].toArray().size(), 4);
    QCOMPARE(timeLog["activities"].toArray().size(), 2);
    QCOMPARE(timeLog["activities"].toArray()[1].toObject()["keyboardStrokes"].toInt(), 4);
    for (const ScreenshotRecord& shot : kept.screenshots) QVERIFY(!QFileInfo::exists(shot.filePath));
  }

  void aKilledSessionIsReplayedByTheNextOnlineTry() {
    const SessionRecord left = leftRecording();
    QVERIFY(service().failNext(kStart, 503, QStringLiteral("Service Unavailable")));
    awaitTask(tracker().trySync());
    // Marked as ended now; its time is unknown, so it stays 0.
    QCOMPARE(records().size(), 1);
    QCOMPARE(records().first().status, SessionRecord::kPendingSync);
    QCOMPARE(records().first().endedAt, m_app->time.now());
    QCOMPARE(records().first().elapsedSeconds, 0);

    awaitTask(tracker().trySync());
    QVERIFY(records().isEmpty());
    QCOMPARE(service().timeLogs().first().toObject()["activities"].toArray().size(), 1);
  }

  // A replay stops and opens the user's time logs: it never runs beside a session, nor beside a start.
  void noReplayWhileASessionRunsOrStarts_data() {
    QTest::addColumn<QString>("state");
    QTest::newRow("active") << "active";
    QTest::newRow("paused") << "paused";
    QTest::newRow("starting") << "starting";
    QTest::newRow("offline") << "offline";
  }
  void noReplayWhileASessionRunsOrStarts() {
    QFETCH(QString, state);
    leftRecording();
    if (state == u"offline") {
      goOffline();
      awaitTask(tracker().trySync());
    } else if (state == u"starting") {
      auto starting = tracker().start();
      awaitTask(tracker().trySync());
      awaitTask(starting);
    } else {
      // The session's start comes first, so that its record is not the one left over.
      awaitTask(tracker().start());
      if (state == u"paused") awaitTask(tracker().pause());
      awaitTask(tracker().trySync());
    }
    QCOMPARE(records().first().status, SessionRecord::kRecording);
    QVERIFY(!service().sessionCalls().contains(u"stop"));
  }

  void aStartWhileAReplayRunsIsRefused() {
    leftRecording();
    QVERIFY(service().delayNext(kStart, 300ms));
    auto replay = tracker().trySync();
    QTRY_VERIFY_WITH_TIMEOUT(m_app->context.sync.isSyncing(), 10000);
    awaitTask(tracker().start());
    QCOMPARE(tracker().status(), TimerStatus::idle);
    QCOMPARE(tracker().errorMessage(), QStringLiteral("Syncing earlier offline work — try again in a moment"));
    awaitTask(replay);
    QVERIFY(records().isEmpty());
  }

  // Reopening an offline session that has ended keeps its further work in a record of its own: the ended one may
  // already be on its way to the service.
  void aReopenedOfflineSessionGoesOnRecording() {
    startOffline();
    awaitTask(tracker().end());
    awaitTask(tracker().resumeAfterDayComplete());
    QTRY_COMPARE_WITH_TIMEOUT(records().size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(records().last().screenshots.size(), 1, 10000);
    QCOMPARE(records().first().status, SessionRecord::kPendingSync);
    QCOMPARE(records().last().status, SessionRecord::kRecording);
    QVERIFY(records().first().localId != records().last().localId);
    QCOMPARE(records().first().screenshots.size(), 1);
    awaitTask(tracker().end());
    QCOMPARE(records().last().status, SessionRecord::kPendingSync);
  }

  // A start clears the screenshot folder of everything but the files still waiting for their upload.
  void theNextStartSparesFilesNotYetUploaded() {
    startOffline();
    const QString waiting = sampler().screenshots().first();
    awaitTask(tracker().end());
    awaitTask(tracker().submitTimesheet());
    const QString stray = QFileInfo(waiting).absolutePath() + QStringLiteral("/screenshot_1_mon0.png");
    QFile file(stray);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    startOffline();
    QVERIFY(QFileInfo::exists(waiting));
    QVERIFY(!QFileInfo::exists(stray));
  }
};

QTEST_MAIN(TestOfflineSessions)
#include "test_offline_sessions.moc"
