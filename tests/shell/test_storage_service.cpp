#include "await_task.h"
#include "fixed_app_paths.h"
#include "log_capture.h"
#include "recording_error_reporter.h"
#include "shell/storage_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using vantrel::StorageService;
using vantrel::test::FixedAppPaths;
using vantrel::test::LogCapture;
using vantrel::test::RecordingErrorReporter;

namespace {

const QString kRecoveryLine = QStringLiteral("preferences store failed to load");
const QString kBeyondRepairLine = QStringLiteral("preferences store is beyond repair");
const QString kMovedLine = QStringLiteral("moved corrupt prefs file aside: ");
const QString kCouldNotMoveLine = QStringLiteral("could not move corrupt prefs store aside: ");

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QJsonObject readFileObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

class TestStorageService : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir m_dir;
  QString prefsFile() const { return m_dir.filePath("vantrel_prefs.json"); }

 private slots:
  void init() {
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
  }

  void invalidJsonIsMovedAsideAndTheAppStartsSignedOut() {
    const QByteArray cutOff = "{\"vantrel.access_token\": \"abc\"";  // cut off mid-write
    writeFile(prefsFile(), cutOff);
    writeFile(prefsFile() + ".unreadable", "an earlier one");
    LogCapture logs;
    RecordingErrorReporter reports;
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);

    vantrel::test::awaitTask(storage.init());

    QVERIFY(storage.hasStore());
    QCOMPARE(logs.count(kRecoveryLine), 1);
    QCOMPARE(logs.count(kMovedLine), 1);
    QVERIFY(logs.contains(kMovedLine + prefsFile() + " to " + prefsFile() + ".unreadable-2"));
    QCOMPARE(logs.count(kBeyondRepairLine), 0);
    QCOMPARE(reports.errors.size(), 1);
    QVERIFY(!storage.containsKey("access_token"));
    QVERIFY(!QFile::exists(prefsFile()));
    // Nothing of either is lost.
    QFile aside(prefsFile() + ".unreadable-2");
    QVERIFY(aside.open(QIODevice::ReadOnly));
    QCOMPARE(aside.readAll(), cutOff);
    QFile earlier(prefsFile() + ".unreadable");
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("an earlier one"));
  }

  void recoveryMovesOnlyTheStoresOwnFilesAside() {
    writeFile(prefsFile(), "not json");
    writeFile(m_dir.filePath("vantrel_prefs_backup.json"), "{}");
    writeFile(m_dir.filePath("other.json"), "{}");
    writeFile(m_dir.filePath("vantrel_prefs.json.bak"), "{}");
    QTemporaryDir outside;
    writeFile(outside.filePath("vantrel_prefs.json"), "{}");
    QVERIFY(QFile::link(outside.filePath("vantrel_prefs.json"), m_dir.filePath("vantrel_prefs_link.json")));
    QDir(m_dir.path()).mkdir("vantrel_prefs_dir.json");

    LogCapture logs;
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());

    QCOMPARE(logs.count(kMovedLine), 2);
    QVERIFY(!QFile::exists(prefsFile()));
    QVERIFY(!QFile::exists(m_dir.filePath("vantrel_prefs_backup.json")));
    QVERIFY(QFile::exists(prefsFile() + ".unreadable"));
    QVERIFY(QFile::exists(m_dir.filePath("vantrel_prefs_backup.json.unreadable")));
    QVERIFY(QFile::exists(m_dir.filePath("other.json")));
    QVERIFY(QFile::exists(m_dir.filePath("vantrel_prefs.json.bak")));
    QVERIFY(QFileInfo(m_dir.filePath("vantrel_prefs_link.json")).isSymLink());
    QVERIFY(QFile::exists(outside.filePath("vantrel_prefs.json")));
    QVERIFY(QFileInfo(m_dir.filePath("vantrel_prefs_dir.json")).isDir());
  }

  void aSecondFailureRunsWithoutAStore() {
    // The support folder sits under a regular file, so it neither exists nor can be created.
    writeFile(m_dir.filePath("blocker"), "");
    LogCapture logs;
    RecordingErrorReporter reports;
    FixedAppPaths paths(m_dir.filePath("blocker/support"));
    StorageService storage(paths);

    vantrel::test::awaitTask(storage.init());

    QVERIFY(!storage.hasStore());
    QCOMPARE(logs.count(kRecoveryLine), 1);
    QCOMPARE(logs.count(kBeyondRepairLine), 1);
    QCOMPARE(logs.count(kMovedLine), 0);
    QCOMPARE(logs.count(kCouldNotMoveLine), 0);
    QCOMPARE(reports.errors.size(), 2);

    QVERIFY(!storage.containsKey("access_token"));
    QVERIFY(!storage.getString("access_token"));
    QVERIFY(!storage.getBool("monitoring_info_seen"));
    QCOMPARE(vantrel::test::awaitTask(storage.setString("access_token", "x")), false);
    QCOMPARE(vantrel::test::awaitTask(storage.setBool("monitoring_info_seen", true)), false);
    QCOMPARE(vantrel::test::awaitTask(storage.remove("access_token")), false);
    QVERIFY(!storage.containsKey("access_token"));
  }

  void noSupportFolderAtAllIsLoggedWhileClearing() {
    LogCapture logs;
    FixedAppPaths paths(std::nullopt);
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());
    QVERIFY(!storage.hasStore());
    QVERIFY(logs.contains(kCouldNotMoveLine + "Unable to get application support directory"));
  }

  void beforeInitItBehavesAsWithoutAStore() {
    writeFile(prefsFile(), R"({"vantrel.access_token": "abc"})");
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);
    QVERIFY(!storage.containsKey("access_token"));
    QCOMPARE(vantrel::test::awaitTask(storage.setBool("monitoring_info_seen", true)), false);
    vantrel::test::awaitTask(storage.init());
    QCOMPARE(storage.getString("access_token"), std::optional<QString>("abc"));
  }

  void aReadRightAfterAWriteSeesTheNewValue() {
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());

    auto write = storage.setBool("monitoring_info_seen", true);
    QCOMPARE(storage.getBool("monitoring_info_seen"), std::optional<bool>(true));
    QVERIFY(vantrel::test::awaitTask(write));
    QCOMPARE(readFileObject(prefsFile()).value("vantrel.monitoring_info_seen").toBool(), true);
  }

  void writesReachTheDiskInTheOrderTheyWereMade() {
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());

    std::vector<QCoro::Task<bool>> writes;
    for (int i = 0; i < 200; ++i) writes.push_back(storage.setString("live_session", QString::number(i)));
    writes.push_back(storage.remove("offline_sessions"));
    for (auto& write : writes) QVERIFY(vantrel::test::awaitTask(write));

    QCOMPARE(readFileObject(prefsFile()).value("vantrel.live_session").toString(), QStringLiteral("199"));

    StorageService reopened(paths);
    vantrel::test::awaitTask(reopened.init());
    QCOMPARE(reopened.getString("live_session"), std::optional<QString>("199"));
  }

  void valuesKeepTheirTypesAcrossARestart() {
    FixedAppPaths paths(m_dir.path());
    {
      StorageService storage(paths);
      vantrel::test::awaitTask(storage.init());
      QVERIFY(vantrel::test::awaitTask(storage.setString("cached_projects", R"([{"id":"p1","name":"Ünïcode ✓"}])")));
      QVERIFY(vantrel::test::awaitTask(storage.setBool("perm_app_usage_windows", true)));
      QVERIFY(vantrel::test::awaitTask(storage.setString("token_expiry", "gone")));
      QVERIFY(vantrel::test::awaitTask(storage.remove("token_expiry")));
    }
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());
    QCOMPARE(storage.getString("cached_projects"), std::optional<QString>(R"([{"id":"p1","name":"Ünïcode ✓"}])"));
    QCOMPARE(storage.getBool("perm_app_usage_windows"), std::optional<bool>(true));
    QVERIFY(!storage.containsKey("token_expiry"));
  }

  void aFailedWriteReportsFalseAndKeepsTheValueInMemory() {
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());
    QDir(m_dir.path()).mkdir("vantrel_prefs.json");  // the file's place is taken

    QCOMPARE(vantrel::test::awaitTask(storage.setString("live_session", "{}")), false);
    QCOMPARE(storage.getString("live_session"), std::optional<QString>("{}"));
  }

  // A file nobody should have to read is refused at once and recovered from like a corrupt one, and no error text,
  // log line or report quotes what it held.
  void hostileFilesAreRefusedAndRecoveredFrom_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray secret = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1LTEifQ.c2VjcmV0LXNpZ25hdHVyZS12YWx1ZQ";
    QTest::newRow("nested a million deep") << QByteArray(1000000, '[');
    QTest::newRow("deep inside a member")
        << QByteArray("{\"vantrel.live_session\": ") + QByteArray(100000, '{') + QByteArray(100000, '}') + "}";
    QTest::newRow("larger than any store") << QByteArray(33 * 1024 * 1024, ' ') + "{}";
    QTest::newRow("a token in a broken string") << QByteArray("{\"vantrel.access_token\": \"" + secret + "\x01\"}");
    QTest::newRow("a stray byte after a token") << QByteArray("{\"vantrel.access_token\": \"" + secret + "\"}x");
  }

  void hostileFilesAreRefusedAndRecoveredFrom() {
    QFETCH(QByteArray, bytes);
    writeFile(prefsFile(), bytes);
    LogCapture logs;
    RecordingErrorReporter reports;
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);

    vantrel::test::awaitTask(storage.init());

    QVERIFY(storage.hasStore());
    QCOMPARE(logs.count(kRecoveryLine), 1);
    QVERIFY(!QFile::exists(prefsFile()));
    QVERIFY(!storage.containsKey("access_token"));
    for (const char* part : {"eyJ", "c2VjcmV0", "u-1"}) {
      QVERIFY2(!logs.mentions(part), part);
      for (const QString& report : reports.errors) QVERIFY2(!report.contains(part), qPrintable(report));
    }
  }

  // Other local users can reach neither the folder nor the file; a looser folder or file is tightened at start.
  void theStoreIsReadableByItsUserOnly() {
    const QString folder = m_dir.filePath("support");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    writeFile(QDir(folder).filePath("vantrel_prefs.json"), "{}");
    QFile::setPermissions(QDir(folder).filePath("vantrel_prefs.json"), QFileDevice::Permissions(0x6644));
    const auto othersMay = [](const QString& path) { return QFile::permissions(path) & 0x00ff; };

    FixedAppPaths paths(folder);
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());
    QCOMPARE(othersMay(folder), QFileDevice::Permissions());
    QCOMPARE(othersMay(QDir(folder).filePath("vantrel_prefs.json")), QFileDevice::Permissions());

    QVERIFY(QFile::remove(QDir(folder).filePath("vantrel_prefs.json")));
    QVERIFY(vantrel::test::awaitTask(storage.setBool("monitoring_info_seen", true)));
    QCOMPARE(othersMay(QDir(folder).filePath("vantrel_prefs.json")), QFileDevice::Permissions());
  }

  // A link at the store's path is neither read nor written through: it goes, and its target stays as it was.
  void aLinkAtTheStoresPathIsRemovedAndItsTargetNeverTouched() {
    QTemporaryDir outside;
    const QString target = outside.filePath("elsewhere.json");
    const QByteArray planted = R"({"vantrel.access_token": "planted"})";
    writeFile(target, planted);
    QVERIFY(QFile::link(target, prefsFile()));
    LogCapture logs;
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);

    vantrel::test::awaitTask(storage.init());
    QVERIFY(storage.hasStore());
    QVERIFY(!storage.containsKey("access_token"));
    QVERIFY(logs.contains("removed symbolic link at prefs path: " + prefsFile()));
    QVERIFY(!QFileInfo(prefsFile()).isSymLink());

    // A link planted while the app runs is not written through either.
    QVERIFY(QFile::link(target, prefsFile()));
    QVERIFY(vantrel::test::awaitTask(storage.setString("live_session", "mine")));
    QVERIFY(!QFileInfo(prefsFile()).isSymLink());
    QCOMPARE(readFileObject(prefsFile()).value("vantrel.live_session").toString(), QStringLiteral("mine"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), planted);
  }

  void anEntryOfAnotherTypeMakesTheFileUnloadable() {
    writeFile(prefsFile(), R"({"vantrel.access_token": 12})");
    LogCapture logs;
    FixedAppPaths paths(m_dir.path());
    StorageService storage(paths);
    vantrel::test::awaitTask(storage.init());
    QCOMPARE(logs.count(kRecoveryLine), 1);
    QVERIFY(storage.hasStore());
    QVERIFY(!storage.containsKey("access_token"));
  }
};

QTEST_GUILESS_MAIN(TestStorageService)
#include "test_storage_service.moc"
