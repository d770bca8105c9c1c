#include "await_task.h"
#include "fixed_app_paths.h"
#include "log_capture.h"
#include "shell/storage_service.h"
#include "tracking/offline_session_store.h"
#include "tracking/project_cache.h"
#include "tracking/session_storage.h"
#include "virtual_time.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantrel::LiveSession;
using vantrel::OfflineSessionStore;
using vantrel::Project;
using vantrel::ProjectCache;
using vantrel::SessionRecord;
using vantrel::SessionStorage;
using vantrel::StorageService;
using vantrel::test::awaitTask;
using vantrel::test::FixedAppPaths;
using vantrel::test::LogCapture;
using vantrel::test::VirtualTime;

namespace {

const QString kProjectsKey = QStringLiteral("cached_projects");
const QString kLiveKey = QStringLiteral("live_session");
const QString kProjectsFailed = QStringLiteral("cached projects decode failed: ");
const QString kLiveFailed = QStringLiteral("live session decode failed: ");
const QString kOfflineKey = QStringLiteral("offline_sessions");
const QString kOfflineFailed = QStringLiteral("offline sessions decode failed: ");
// A token-like value planted in damaged records: the log must never repeat a stored value.
const QString kSecret = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.secret.sig");

// The preferences store over a folder, as the app opens it at start.
struct Store {
  explicit Store(const QString& folder) : paths(folder), storage(paths) { awaitTask(storage.init()); }
  FixedAppPaths paths;
  StorageService storage;
};

QList<Project> twoProjects() {
  Project atlas;
  atlas.id = QStringLiteral("p-1");
  atlas.name = QStringLiteral("Atlas ✓");
  atlas.todayHours = 3;
  atlas.weekHours = 12.75;
  atlas.productivityPercent = 87.5;
  Project borealis;
  borealis.id = QStringLiteral("p-2");
  borealis.status = QStringLiteral("archived");
  return {atlas, borealis};
}

SessionRecord offlineRecord(const QString& localId, const QString& status) {
  SessionRecord record;
  record.localId = localId;
  record.projectId = QStringLiteral("p-1");
  record.startedAt = QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::LocalTime);
  record.status = status;
  return record;
}

QStringList idsOf(const QList<SessionRecord>& records) {
  QStringList ids;
  for (const SessionRecord& record : records) ids << record.localId;
  return ids;
}

QString nestedDeeperThanReadable(const QString& inner) {
  return QString(100, u'[') + inner + QString(100, u']');
}

void checkOneLineWithoutTheValue(const LogCapture& logs, const QString& prefix, const QString& tag) {
  QCOMPARE(logs.records().size(), size_t(1));
  QCOMPARE(logs.count(prefix), 1);
  QCOMPARE(logs.records().front().tag, tag);
  QVERIFY2(!logs.mentions(kSecret), qPrintable(logs.lines().join(u'\n')));
}

}  // namespace

class TestTrackingStores : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<Store> m_store;
  VirtualTime m_time;

 private slots:
  void init() {
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    m_store = std::make_unique<Store>(m_dir.path());
    QVERIFY(m_store->storage.hasStore());
  }

  void cleanup() { m_store.reset(); }

  void projectsSurviveARestart() {
    LogCapture logs;
    awaitTask(ProjectCache(m_store->storage).save(twoProjects()));
    QCOMPARE(m_store->storage.getString(kProjectsKey),
             QString::fromStdString(vantrel::projectsToJson(twoProjects()).dump()));

    // The save has completed, so a store opened afresh finds the list in the file.
    m_store.reset();
    Store reopened(m_dir.path());
    QVERIFY(ProjectCache(reopened.storage).load() == twoProjects());
    QVERIFY(logs.records().empty());
  }

  void anEmptyListReplacesTheKeptOne() {
    ProjectCache cache(m_store->storage);
    awaitTask(cache.save(twoProjects()));
    awaitTask(cache.save({}));
    QCOMPARE(m_store->storage.getString(kProjectsKey), QStringLiteral("[]"));
    QVERIFY(cache.load().isEmpty());
  }

  void nothingKept_data() {
    QTest::addColumn<bool>("written");
    QTest::newRow("no value") << false;
    QTest::newRow("empty value") << true;
  }

  void nothingKept() {
    QFETCH(bool, written);
    if (written) {
      QVERIFY(awaitTask(m_store->storage.setString(kProjectsKey, QString())));
      QVERIFY(awaitTask(m_store->storage.setString(kLiveKey, QString())));
    }
    LogCapture logs;
    QVERIFY(ProjectCache(m_store->storage).load().isEmpty());
    QCOMPARE(SessionStorage(m_store->storage, m_time).load(), std::nullopt);
    QVERIFY(logs.records().empty());
  }

  void damagedProjectsGiveNone_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("not JSON") << QString(u"not json " % kSecret);
    QTest::newRow("cut off") << QString(u"[{\"id\":\"" % kSecret);
    QTest::newRow("not an array") << QString(u"{\"token\":\"" % kSecret % u"\"}");
    QTest::newRow("a number in the list") << QStringLiteral("[1]");
    QTest::newRow("text in the list") << QString(u"[\"" % kSecret % u"\"]");
    QTest::newRow("an id of the wrong type") << QString(u"[{\"id\":42,\"name\":\"" % kSecret % u"\"}]");
    QTest::newRow("hours as text") << QString(u"[{\"todayHours\":\"" % kSecret % u"\"}]");
    QTest::newRow("nested too deep") << nestedDeeperThanReadable(u'"' % kSecret % u'"');
  }

  void damagedProjectsGiveNone() {
    QFETCH(QString, stored);
    QVERIFY(awaitTask(m_store->storage.setString(kProjectsKey, stored)));
    LogCapture logs;
    QVERIFY(ProjectCache(m_store->storage).load().isEmpty());
    checkOneLineWithoutTheValue(logs, kProjectsFailed, QStringLiteral("ProjectCache"));
  }

  void liveSessionSurvivesARestartUntilCleared() {
    LiveSession live;
    live.timeLogId = QStringLiteral("tl-9");
    live.projectId = QStringLiteral("p-1");
    live.projectName = QStringLiteral("Atlas ✓");
    live.startedAt = m_time.now().addSecs(-1800).addMSecs(125);
    live.elapsedSeconds = 1795;
    live.savedAt = m_time.now();
    LogCapture logs;
    awaitTask(SessionStorage(m_store->storage, m_time).save(live));

    m_store.reset();
    m_store = std::make_unique<Store>(m_dir.path());
    SessionStorage sessions(m_store->storage, m_time);
    QVERIFY(sessions.load() == live);

    awaitTask(sessions.clear());
    QVERIFY(!m_store->storage.containsKey(kLiveKey));
    QCOMPARE(sessions.load(), std::nullopt);
    QVERIFY(logs.records().empty());
  }

  void aLiveSessionWithoutTimesTakesTheClocksTime() {
    QVERIFY(awaitTask(m_store->storage.setString(kLiveKey, QStringLiteral(R"({"timeLogId":"tl-9"})"))));
    m_time.setNow(QDateTime(QDate(2026, 5, 4), QTime(17, 45, 30), Qt::LocalTime));
    const auto live = SessionStorage(m_store->storage, m_time).load();
    QVERIFY(live);
    QCOMPARE(live->timeLogId, QStringLiteral("tl-9"));
    QCOMPARE(live->startedAt, m_time.now());
    QCOMPARE(live->savedAt, m_time.now());
  }

  void damagedLiveSessionGivesNone_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("not JSON") << QString(u"live " % kSecret);
    QTest::newRow("cut off") << QString(u"{\"timeLogId\":\"" % kSecret);
    QTest::newRow("a list") << QString(u"[\"" % kSecret % u"\"]");
    QTest::newRow("text") << QString(u"\"" % kSecret % u"\"");
    QTest::newRow("time log id a number") << QStringLiteral(R"({"timeLogId":5})");
    QTest::newRow("elapsed as text") << QString(u"{\"elapsedSeconds\":\"" % kSecret % u"\"}");
    QTest::newRow("start a number") << QStringLiteral(R"({"startedAt":1772438400})");
    QTest::newRow("nested too deep") << QString(u"{\"a\":" % nestedDeeperThanReadable(u'"' % kSecret % u'"') % u"}");
  }

  void damagedLiveSessionGivesNone() {
    QFETCH(QString, stored);
    QVERIFY(awaitTask(m_store->storage.setString(kLiveKey, stored)));
    LogCapture logs;
    QCOMPARE(SessionStorage(m_store->storage, m_time).load(), std::nullopt);
    checkOneLineWithoutTheValue(logs, kLiveFailed, QStringLiteral("SessionStorage"));
  }

  void offlineSessionsKeepTheirOrder() {
    OfflineSessionStore store(m_store->storage, m_time);
    awaitTask(store.upsert(offlineRecord(QStringLiteral("local_1"), SessionRecord::kRecording)));
    awaitTask(store.upsert(offlineRecord(QStringLiteral("local_2"), SessionRecord::kSyncing)));
    awaitTask(store.upsert(offlineRecord(QStringLiteral("local_3"), SessionRecord::kPendingSync)));
    SessionRecord changed = offlineRecord(QStringLiteral("local_1"), SessionRecord::kRecording);
    changed.elapsedSeconds = 42;
    awaitTask(store.upsert(changed));
    QCOMPARE(idsOf(store.loadAll()), QStringList({"local_1", "local_2", "local_3"}));
    QCOMPARE(store.loadAll().first().elapsedSeconds, 42);
    // A replay cut short left local_2 "syncing": it is replayed again.
    QCOMPARE(idsOf(store.pending()), QStringList({"local_2", "local_3"}));

    awaitTask(store.remove(QStringLiteral("local_2")));
    QCOMPARE(idsOf(store.loadAll()), QStringList({"local_1", "local_3"}));
    m_store.reset();
    m_store = std::make_unique<Store>(m_dir.path());
    QCOMPARE(idsOf(OfflineSessionStore(m_store->storage, m_time).loadAll()), QStringList({"local_1", "local_3"}));
  }

  void aSessionLeftRecordingWaitsForTheReplay() {
    OfflineSessionStore store(m_store->storage, m_time);
    SessionRecord ended = offlineRecord(QStringLiteral("local_1"), SessionRecord::kRecording);
    ended.endedAt = m_time.now().addSecs(-60);
    awaitTask(store.upsert(ended));
    awaitTask(store.upsert(offlineRecord(QStringLiteral("local_2"), SessionRecord::kRecording)));
    awaitTask(store.markRecordingAsPending());
    const QList<SessionRecord> records = store.loadAll();
    QCOMPARE(records[0].status, SessionRecord::kPendingSync);
    QCOMPARE(records[0].endedAt, ended.endedAt);  // an end already known stays
    QCOMPARE(records[1].status, SessionRecord::kPendingSync);
    QCOMPARE(records[1].endedAt, m_time.now());

    // Nothing left recording: nothing written.
    const QString before = *m_store->storage.getString(kOfflineKey);
    m_time.advance(std::chrono::seconds(5));
    awaitTask(store.markRecordingAsPending());
    QVERIFY(m_store->storage.getString(kOfflineKey)->isSharedWith(before));
  }

  // One record that cannot be read goes aside on its own; records without an id, or sharing one, get ids of their
  // own, the same at every read, so that removing one never takes another with it.
  void oneUnreadableRecordGoesAsideAloneAndEveryRecordHasItsOwnId() {
    const QString unreadable = QStringLiteral(R"({"localId":"local_2","screenshots":[5]})");
    const QString stored = u"[" % QStringLiteral(R"({"localId":"local_1","projectId":"p-1"})") % u',' % unreadable %
                           u',' % QStringLiteral(R"({"projectId":"p-3"})") % u',' %
                           QStringLiteral(R"({"localId":"local_1","projectId":"p-4"})") % u',' %
                           QStringLiteral(R"({"localId":"","projectId":"p-5"})") % u']';
    QVERIFY(awaitTask(m_store->storage.setString(kOfflineKey, stored)));
    OfflineSessionStore store(m_store->storage, m_time);
    const QStringList ids{"local_1", "local_unnamed_1", "local_unnamed_2", "local_unnamed_3"};
    QCOMPARE(idsOf(store.loadAll()), ids);
    QCOMPARE(idsOf(OfflineSessionStore(m_store->storage, m_time).loadAll()), ids);
    QStringList projects;
    for (const SessionRecord& record : store.loadAll()) projects << record.projectId;
    QCOMPARE(projects, QStringList({"p-1", "p-3", "p-4", "p-5"}));

    awaitTask(store.remove(QStringLiteral("local_unnamed_2")));
    QCOMPARE(idsOf(store.loadAll()), QStringList({"local_1", "local_unnamed_1", "local_unnamed_3"}));
    QCOMPARE(m_store->storage.getString(OfflineSessionStore::kUnreadableKey), u'[' % unreadable % u']');
    QCOMPARE(idsOf(OfflineSessionStore(m_store->storage, m_time).loadAll()),
             QStringList({"local_1", "local_unnamed_1", "local_unnamed_3"}));
  }

  // The stored sessions are someone's unsent work: one that cannot be read is set aside, never written over.
  void damagedOfflineSessionsAreKeptAside_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("not JSON") << QString(u"offline " % kSecret);
    QTest::newRow("an object") << QString(u"{\"localId\":\"" % kSecret % u"\"}");
    QTest::newRow("a record of the wrong type") << QString(u"[{\"localId\":7,\"projectName\":\"" % kSecret % u"\"}]");
    QTest::newRow("a screenshot of the wrong type") << QStringLiteral(R"([{"localId":"local_1","screenshots":[5]}])");
    QTest::newRow("nested too deep") << nestedDeeperThanReadable(u'"' % kSecret % u'"');
  }
  void damagedOfflineSessionsAreKeptAside() {
    QFETCH(QString, stored);
    QVERIFY(awaitTask(m_store->storage.setString(kOfflineKey, stored)));
    OfflineSessionStore store(m_store->storage, m_time);
    LogCapture logs;
    QVERIFY(store.loadAll().isEmpty());
    checkOneLineWithoutTheValue(logs, kOfflineFailed, QStringLiteral("OfflineSessionStore"));

    awaitTask(store.upsert(offlineRecord(QStringLiteral("local_9"), SessionRecord::kRecording)));
    QCOMPARE(m_store->storage.getString(OfflineSessionStore::kUnreadableKey), stored);
    QCOMPARE(idsOf(store.loadAll()), QStringList({"local_9"}));

    // A second damaged value does not take the place of the first.
    QVERIFY(awaitTask(m_store->storage.setString(kOfflineKey, QStringLiteral("{"))));
    awaitTask(store.remove(QStringLiteral("local_9")));
    QCOMPARE(m_store->storage.getString(OfflineSessionStore::kUnreadableKey), stored);
    QVERIFY(m_store->storage.containsKey(OfflineSessionStore::kUnreadableKey + u'_' +
                                         QString::number(m_time.now().toMSecsSinceEpoch())));
  }
};

QTEST_GUILESS_MAIN(TestTrackingStores)
#include "test_tracking_stores.moc"
