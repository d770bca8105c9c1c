#include "app_fixture.h"
#include "await_task.h"
#include "log_capture.h"
#include "service_paths.h"
#include "shared_dev_service.h"
#include "shell/storage_service.h"
#include "tracking/offline_session_store.h"
#include "tracking/sync_manager.h"
#include "tracking/tracker_provider.h"
#include "tracking/tracking_api.h"
#include "tracking/unended_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kProjectId = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");  // the seed's first project

// The file names the service received, in the order received.
QStringList uploadedFiles(DevService& service) {
  QStringList names;
  for (const QJsonValue& entry : service.journal(kScreenshots)) {
    const int status = entry.toObject()["status"].toInt();
    if (status < 200 || status > 299) continue;
    for (const QJsonValue& part : entry.toObject()["body"].toObject()["parts"].toArray()) {
      if (part.toObject().contains("filename")) names << part.toObject()["filename"].toString();
    }
  }
  return names;
}

}  // namespace

// Sessions kept offline replayed to the local service: the order of the steps, what each failure leaves for the next
// run, and the figures the screens show meanwhile.
class TestOfflineReplay : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<AppFixture> m_app;
  std::unique_ptr<OfflineSessionStore> m_store;
  int m_shots = 0;

  SyncManager& sync() { return m_app->context.sync; }
  QDir screenshotFolder() { return QDir(m_app->folder.filePath(QStringLiteral("Documents/screenshots"))); }

  void initTest() override {
    m_app = std::make_unique<AppFixture>(AppFixture::Options{.origin = service().origin(), .store = true});
    m_app->signIn(service().issueAccessToken());
    m_store = std::make_unique<OfflineSessionStore>(m_app->storage, m_app->time);
    QVERIFY(QDir().mkpath(screenshotFolder().path()));
  }
  void cleanupTest() override {
    m_store.reset();
    m_app.reset();
  }

  // A session as an offline end leaves it: `shots` screenshot files on disk and `windows` activity windows.
  SessionRecord keep(int shots, int windows) {
    SessionRecord record;
    record.localId = u"local_" % QString::number(1'700'000'000'000'000LL + m_store->loadAll().size());
    record.projectId = kProjectId;
    record.projectName = QStringLiteral("Website Redesign");
    record.startedAt = m_app->time.now();
    record.endedAt = m_app->time.now().addSecs(3600);
    record.elapsedSeconds = 3600;
    for (int i = 0; i < shots; ++i) {
      ScreenshotRecord shot;
      shot.filePath = screenshotFolder().filePath(u"screenshot_17000000" % QString::number(++m_shots) % u"_mon0.png");
      QImage image(4, 4, QImage::Format_RGB32);
      image.fill(Qt::darkCyan);
      image.save(shot.filePath);
      shot.capturedAt = record.startedAt.addSecs(600 * i);
      shot.activeApp = QStringLiteral("Code Editor");
      shot.timezone = QStringLiteral("Asia/Kolkata");
      record.screenshots << shot;
    }
    for (int i = 0; i < windows; ++i) {
      ActivityWindow window;
      window.windowStart = record.startedAt.addSecs(600 * i);
      window.windowEnd = window.windowStart.addSecs(600);
      window.keyboardStrokes = i + 1;
      record.activities << window;
    }
    awaitTask(m_store->upsert(record));
    return record;
  }

  SessionRecord stored(const QString& localId) {
    for (const SessionRecord& record : m_store->loadAll()) {
      if (record.localId == localId) return record;
    }
    return {};
  }

  // Opens a time log on the service as a session left running elsewhere would; gives its id.
  QString openTimeLogElsewhere() {
    const TimeLogEnvelope opened = awaitTask(m_app->services.locator().get<TrackingApi>().start(kProjectId));
    [&] {
      QCOMPARE(service().sessionCalls(), QStringList({"start"}));
      QVERIFY(service().clearJournal());
    }();
    return opened.data && opened.data->timeLog ? opened.data->timeLog->id.value_or(QString()) : QString();
  }

 private slots:
  void theFiguresFollowEachSessionAndScreenshot() {
    const SessionRecord first = keep(3, 2);
    keep(0, 1);
    QStringList figures;
    connect(&sync(), &SyncManager::changed, this, [&] {
      if (!sync().isSyncing()) return;
      const QString line = sync().progress().detail();
      if (figures.isEmpty() || figures.last() != line) figures << line;
    });

    awaitTask(sync().syncAll());
    QCOMPARE(
        figures,
        QStringList({"Session 1 of 2 · 0 of 3 screenshots uploaded", "Session 1 of 2 · 1 of 3 screenshots uploaded",
                     "Session 1 of 2 · 2 of 3 screenshots uploaded", "Session 1 of 2 · 3 of 3 screenshots uploaded",
                     "Session 2 of 2 · Preparing upload…"}));
    QVERIFY(!sync().isSyncing());
    QCOMPARE(sync().progress().currentSessionIndex, 0);
    QCOMPARE(sync().progress().totalSessions, 0);

    // One time log for each session, opened and stopped now; the screenshots keep the time and zone they were taken
    // in, the windows their bounds.
    QCOMPARE(service().sessionCalls(), QStringList({"start", "stop", "start", "stop"}));
    const QJsonArray timeLogs = service().timeLogs();
    QCOMPARE(timeLogs.size(), 2);
    const QJsonArray shots = timeLogs[0].toObject()["screenshots"].toArray();
    QCOMPARE(shots.size(), 3);
    QCOMPARE(shots[1].toObject()["capturedAt"].toString(),
             first.screenshots[1].capturedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    QCOMPARE(shots[1].toObject()["timezone"].toString(), QStringLiteral("Asia/Kolkata"));
    QCOMPARE(service().activityWindows().size(), 3);
    QCOMPARE(service().journal(kActivities).size(), 2);  // each session's windows in one request

    // Nothing of theirs is left on this computer.
    QVERIFY(m_store->loadAll().isEmpty());
    QVERIFY(screenshotFolder().entryList(QDir::Files).isEmpty());
  }

  void aFileDeletedByHandIsGivenUpWithoutARequest() {
    const SessionRecord record = keep(2, 1);
    QVERIFY(QFile::remove(record.screenshots[0].filePath));
    QStringList figures;
    connect(&sync(), &SyncManager::changed, this, [&] {
      if (sync().isSyncing()) figures << sync().progress().detail();
    });

    awaitTask(sync().syncAll());
    QCOMPARE(uploadedFiles(service()), QStringList({QFileInfo(record.screenshots[1].filePath).fileName()}));
    QVERIFY(figures.contains(QStringLiteral("Session 1 of 1 · 1 of 2 screenshots uploaded")));
    QVERIFY(m_store->loadAll().isEmpty());
  }

  // A screenshot folder that cannot be had for a while (here a file stands where it was) holds its files back: the
  // session waits, nothing is counted as sent, and the next run sends them once the folder is back.
  void anUnreadableFolderHoldsTheScreenshotsBackForTheNextRun() {
    const SessionRecord record = keep(2, 1);
    const QString folder = screenshotFolder().path();
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".away")));
    QFile standIn(folder);
    QVERIFY(standIn.open(QIODevice::WriteOnly));
    standIn.close();

    awaitTask(sync().syncAll());
    QVERIFY(uploadedFiles(service()).isEmpty());
    QCOMPARE(m_store->pending().size(), 1);
    for (const ScreenshotRecord& shot : stored(record.localId).screenshots) QVERIFY(!shot.uploaded);

    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().rename(folder + QStringLiteral(".away"), folder));
    awaitTask(sync().syncAll());
    QCOMPARE(uploadedFiles(service()).size(), 2);
    QVERIFY(m_store->loadAll().isEmpty());
  }

  // A record names its files in the preferences file, which anyone with the user's rights can edit: a path that is
  // not one of our screenshots is neither sent to the service nor deleted after the replay.
  void filesARecordNamesOutsideOurScreenshotsAreNeitherSentNorDeleted() {
    SessionRecord record = keep(1, 1);
    QTemporaryDir elsewhere;
    const QStringList notOurs{
        m_app->folder.filePath(QStringLiteral("notes.txt")),                      // the user's, beside the folder
        elsewhere.filePath(QStringLiteral("screenshot_1700000000000_mon0.png")),  // our name, another folder
        screenshotFolder().filePath(QStringLiteral("holiday.png")),               // in the folder, not our name
        screenshotFolder().filePath(QStringLiteral("../screenshot_1700000000001_mon0.png")),  // leads out of it
    };
    for (const QString& path : notOurs) {
      // A picture the service would take.
      QImage image(4, 4, QImage::Format_RGB32);
      image.fill(Qt::darkRed);
      QVERIFY(image.save(path, "PNG"));
      ScreenshotRecord shot = record.screenshots.first();
      shot.filePath = path;
      record.screenshots << shot;
    }
    awaitTask(m_store->upsert(record));

    awaitTask(sync().syncAll());
    QCOMPARE(uploadedFiles(service()), QStringList({QFileInfo(record.screenshots[0].filePath).fileName()}));
    QVERIFY(!QFileInfo::exists(record.screenshots[0].filePath));
    for (const QString& path : notOurs) QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QVERIFY(m_store->loadAll().isEmpty());
  }

  // What a failed step leaves behind lets the next run go on from there: no second time log, nothing sent twice.
  void aFailedStepResumesWhereItStopped_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<bool>("timeLogOpened");
    QTest::addColumn<QList<bool>>("uploaded");
    QTest::newRow("the time log") << kStart << "offline session start failed: " << false
                                  << QList<bool>{false, false, false};
    QTest::newRow("the second screenshot")
        << kScreenshots << "offline screenshot upload failed: " << true << QList<bool>{true, false, false};
    QTest::newRow("the activity windows")
        << kActivities << "offline activities submit failed: " << true << QList<bool>{true, true, true};
  }
  void aFailedStepResumesWhereItStopped() {
    QFETCH(QString, failing);
    QFETCH(QString, logged);
    QFETCH(bool, timeLogOpened);
    QFETCH(QList<bool>, uploaded);
    const SessionRecord record = keep(3, 2);
    if (failing == kScreenshots) QVERIFY(service().delayNext(failing, 1ms));  // the first one goes through
    QVERIFY(service().failNext(failing, 503, QStringLiteral("Service Unavailable")));
    LogCapture logs;

    awaitTask(sync().syncAll());
    QVERIFY(!sync().isSyncing());
    QCOMPARE(logs.count(logged), 1);
    const SessionRecord left = stored(record.localId);
    QCOMPARE(left.status, SessionRecord::kPendingSync);
    QCOMPARE(left.serverTimeLogId.has_value(), timeLogOpened);
    QList<bool> flags;
    for (const ScreenshotRecord& shot : left.screenshots) flags << shot.uploaded;
    QCOMPARE(flags, uploaded);
    QVERIFY(!left.activitiesSynced);
    const QStringList sentBefore = uploadedFiles(service());

    awaitTask(sync().syncAll());
    QVERIFY(m_store->loadAll().isEmpty());
    QCOMPARE(service().timeLogs().size(), 1);
    QCOMPARE(service().timeLogs()[0].toObject()["screenshots"].toArray().size(), 3);
    QCOMPARE(service().timeLogs()[0].toObject()["activities"].toArray().size(), 2);
    QStringList expected;
    for (const ScreenshotRecord& shot : record.screenshots) expected << QFileInfo(shot.filePath).fileName();
    QCOMPARE(uploadedFiles(service()), expected);
    // The second run sent only what the first had not.
    QCOMPARE(uploadedFiles(service()).mid(0, sentBefore.size()), sentBefore);
  }

  void anOpenTimerIsStoppedOnceBeforeTheStartIsTriedAgain_data() {
    QTest::addColumn<bool>("retryRefused");
    QTest::newRow("the retry opens it") << false;
    QTest::newRow("the retry is refused too") << true;
  }
  void anOpenTimerIsStoppedOnceBeforeTheStartIsTriedAgain() {
    QFETCH(bool, retryRefused);
    openTimeLogElsewhere();
    const SessionRecord record = keep(1, 1);
    if (retryRefused) {
      QVERIFY(service().delayNext(kStart, 1ms));  // the service's own refusal first
      QVERIFY(service().failNext(kStart, 500, QStringLiteral("Internal Server Error")));
    }
    LogCapture logs;

    awaitTask(sync().syncAll());
    QCOMPARE(logs.count(QStringLiteral("offline session start failed: ")), 1);
    if (retryRefused) {
      QCOMPARE(service().sessionCalls(), QStringList({"start", "stop", "start"}));
      QCOMPARE(logs.count(QStringLiteral("offline session start retry failed: ")), 1);
      QCOMPARE(stored(record.localId).status, SessionRecord::kPendingSync);
      QVERIFY(uploadedFiles(service()).isEmpty());
    } else {
      QCOMPARE(service().sessionCalls(), QStringList({"start", "stop", "start", "stop"}));
      QVERIFY(m_store->loadAll().isEmpty());
      QCOMPARE(uploadedFiles(service()).size(), 1);
    }
  }

  // The banner offers a time log that a replay's start would stop under it: the replay waits for the answer, and an
  // answer given while a replay runs is refused.
  void aReplayAndTheBannerWaitForEachOther() {
    TrackerProvider& tracker = m_app->context.tracker;
    UnendedSession& unended = m_app->context.unended;
    const QString left = openTimeLogElsewhere();
    m_app->keepLiveSession({.timeLogId = left,
                            .projectId = kProjectId,
                            .projectName = QStringLiteral("Website Redesign"),
                            .startedAt = m_app->time.now().addSecs(-600),
                            .elapsedSeconds = 600,
                            .savedAt = m_app->time.now()});
    keep(0, 1);
    tracker.offerLeftSession();
    QVERIFY(unended.isOffered());

    awaitTask(tracker.trySync());
    QCOMPARE(service().sessionCalls(), QStringList());
    QCOMPARE(m_store->loadAll().size(), 1);

    // Closed: the replay goes. The banner offered again meanwhile (a sign-in's home screen) cannot be answered yet.
    QVERIFY(service().delayNext(kStart, 1s));
    unended.dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(sync().isSyncing(), 5000);
    tracker.offerLeftSession();
    awaitTask(tracker.resumeUnendedSession());
    QCOMPARE(tracker.errorMessage(), QStringLiteral("Syncing earlier offline work — try again in a moment"));
    QVERIFY(unended.isOffered());
    QCOMPARE(tracker.status(), TimerStatus::idle);

    QTRY_VERIFY_WITH_TIMEOUT(!sync().isSyncing(), 10000);
    QVERIFY(m_store->loadAll().isEmpty());
    QVERIFY(!service().sessionCalls().contains(QStringLiteral("resume")));
  }

  void aStopThatFailedInTransitIsTriedAgain_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("kept");
    // The service never took it: its time log still counts, and the record waits with what it has sent marked.
    QTest::newRow("service failing") << 500 << true;
    // Refused: there is nothing open to stop, so the session is done.
    QTest::newRow("refused") << 404 << false;
  }

  void aStopThatFailedInTransitIsTriedAgain() {
    QFETCH(int, status);
    QFETCH(bool, kept);
    const SessionRecord record = keep(1, 1);
    QVERIFY(service().failNext(kStop, status, QStringLiteral("Stop failed")));
    LogCapture logs;
    awaitTask(sync().syncAll());
    QCOMPARE(logs.count(QStringLiteral("offline session stop failed: ")), 1);
    QCOMPARE(service().sessionCalls(), QStringList({"start", "stop"}));
    QCOMPARE(m_store->loadAll().size(), kept ? 1 : 0);
    QCOMPARE(screenshotFolder().entryList(QDir::Files).size(), kept ? 1 : 0);
    if (!kept) return;
    const SessionRecord waiting = stored(record.localId);
    QCOMPARE(waiting.status, SessionRecord::kPendingSync);
    QVERIFY(waiting.serverTimeLogId);
    QVERIFY(waiting.activitiesSynced);
    QVERIFY(waiting.screenshots.first().uploaded);

    // The next run only stops it: nothing is opened or sent twice.
    awaitTask(sync().syncAll());
    QCOMPARE(service().sessionCalls(), QStringList({"start", "stop", "stop"}));
    QCOMPARE(uploadedFiles(service()).size(), 1);
    QCOMPARE(service().journal(kActivities).size(), 1);
    QVERIFY(m_store->loadAll().isEmpty());
    QVERIFY(screenshotFolder().entryList(QDir::Files).isEmpty());
  }

  // A screenshot the service kept but whose answer never came back (the client gave up waiting and sent it again)
  // is kept once.
  void anUploadWhoseAnswerWasLostIsKeptOnce() {
    keep(2, 1);
    QVERIFY(service().delayNext(kScreenshots, 1500ms));
    auto run = sync().syncAll();
    QTRY_COMPARE_WITH_TIMEOUT(service().journal(kScreenshots).size(), 1, 10000);
    m_app->time.advance(11s);  // past the client's time-out while the service still holds the answer
    awaitTask(run);
    QVERIFY(m_store->loadAll().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(service().journal(kScreenshots).size(), 3, 10000);
    QCOMPARE(service().timeLogs()[0].toObject()["screenshots"].toArray().size(), 2);
  }
};

QTEST_MAIN(TestOfflineReplay)
#include "test_offline_replay.moc"
