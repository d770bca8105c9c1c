#include "await_task.h"
#include "fixed_app_paths.h"
#include "log_capture.h"
#include "shell/storage_service.h"
#include "tracking/project_cache.h"
#include "tracking/session_storage.h"
#include "virtual_time.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantrel::LiveSession;
using vantrel::Project;
using vantrel::ProjectCache;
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
};

QTEST_GUILESS_MAIN(TestTrackingStores)
#include "test_tracking_stores.moc"
