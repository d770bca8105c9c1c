#include "contract_client.h"
#include "dev_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

using vantrel::test::ContractClient;
using vantrel::test::DevService;

namespace {

const QString kMe = QStringLiteral("/api/v1/users/me");
const QString kWebsite = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");

int permissionsOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A state document of the right shape, with what a row wants to spoil put in.
QByteArray stateWith(const QJsonObject& timeLog, const QJsonObject& profile = {{"firstName", "Mallory"}}) {
  const QJsonObject state{
      {"version", 1},
      {"clockOffsetSeconds", 0},
      {"accounts", QJsonObject{{"profile", profile}, {"projects", QJsonArray()}}},
      {"signIns", QJsonObject{{"anyApproved", true}, {"entries", QJsonArray()}}},
      {"tokens", QJsonObject{{"issued", QJsonArray()}}},
      {"timeLogs", QJsonObject{{"timeLogs", timeLog.isEmpty() ? QJsonArray() : QJsonArray{timeLog}}}}};
  return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

QJsonObject timeLogWithId(const QString& id) {
  return {{"id", id},
          {"userId", "5b0c1a52-3d7e-4f38-9a61-2c4d8e9f1a07"},
          {"project", QJsonObject{{"id", "p"}, {"name", "P"}}},
          {"status", "active"},
          {"startedAt", qint64(1772442600000)},
          {"endedAt", QJsonValue::Null},
          {"submittedAt", QJsonValue::Null},
          {"events", QJsonArray()},
          {"activities", QJsonArray()},
          {"screenshots", QJsonArray()}};
}

}  // namespace

// What the service keeps in its data dir across a restart (the signing key and the state), and what it does with a
// data dir whose files it cannot trust. Every test starts services of its own, not the shared one: they run on a data
// dir the test chose, and are stopped and started again on it.
class TestDevServiceRestart : public QObject {
  Q_OBJECT

  struct Run {
    int exitCode = -1;
    QByteArray err;
  };

  // Runs the program on a data dir for a moment: the exit code when it refused to start, or -1 when it was still
  // serving and had to be stopped.
  static Run runBriefly(const QString& dataDir) {
    QProcess process;
    process.start(QStringLiteral(VANTREL_DEVSERVICE_PATH), {"--port", "0", "--data-dir", dataDir});
    if (process.waitForFinished(3000)) return {process.exitCode(), process.readAllStandardError()};
    process.terminate();
    process.waitForFinished();
    return {-1, process.readAllStandardError()};
  }

 private slots:
  void aRestartKeepsSignInsTokensAndTimeLogs() {
    QTemporaryDir dataDir;
    QVERIFY(dataDir.isValid());
    QString deviceCode;
    QString accessToken;
    QString refreshToken;
    QString timeLogId;
    QString screenshotId;
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "pixels";
    {
      DevService before({.autoApprove = true, .dataDir = dataDir.path()});
      QVERIFY2(before.isRunning(), qPrintable(before.errorString()));
      const ContractClient client(before.origin());
      deviceCode = client.postJson("/api/v1/auth/desktop/init", {{"deviceName", "Laptop"}})
                       .data()
                       .value("deviceCode")
                       .toString();
      accessToken = client.postJson("/api/v1/auth/desktop/poll", {{"deviceCode", deviceCode}})
                        .data()
                        .value("accessToken")
                        .toString();
      QVERIFY(!accessToken.isEmpty());
      refreshToken = before.issueRefreshToken();
      QVERIFY(before.setProfileFields({{"jobTitle", "Illustrator"}}));
      const auto started =
          client.postJson("/api/v1/me/tracking/start", {{"projectId", kWebsite}}, ContractClient::bearer(accessToken));
      QCOMPARE(started.status, 201);
      timeLogId = started.data().value("timeLog").toObject().value("id").toString();
      screenshotId = client
                         .postMultipart("/api/v1/me/tracking/screenshots",
                                        {{"timeLogId", timeLogId.toUtf8(), {}, {}},
                                         {"capturedAt", "2026-03-02 09:10:00", {}, {}},
                                         {"file", png, "shot.png", "image/png"}},
                                        ContractClient::bearer(accessToken))
                         .data()
                         .value("screenshot")
                         .toObject()
                         .value("id")
                         .toString();
      QVERIFY(!screenshotId.isEmpty());
    }  // the process is stopped here

    DevService after({.dataDir = dataDir.path()});
    QVERIFY2(after.isRunning(), qPrintable(after.errorString()));
    const ContractClient client(after.origin());
    const auto me = client.get(kMe, ContractClient::bearer(accessToken));
    QCOMPARE(me.status, 200);
    QCOMPARE(me.data().value("jobTitle").toString(), "Illustrator");
    QCOMPARE(client.get("/api/v1/auth/tokens/refresh", ContractClient::bearer(refreshToken)).status, 200);
    // The approval was handed out once, before the restart, and stays handed out.
    QCOMPARE(client.postJson("/api/v1/auth/desktop/poll", {{"deviceCode", deviceCode}}).data().value("status"),
             "consumed");
    QVERIFY(client.get("/").body.contains("signed-in user"));

    const QJsonArray logs = after.timeLogs();
    QCOMPARE(logs.size(), 1);
    QCOMPARE(logs[0].toObject().value("id").toString(), timeLogId);
    QCOMPARE(logs[0].toObject().value("status").toString(), "active");
    QCOMPARE(logs[0].toObject().value("screenshots").toArray().size(), 1);
    QCOMPARE(client.get("/screenshots/" + timeLogId + "/" + screenshotId + ".png").body, png);
    // Still the user's open time log: a second start names it, and stop reaches it.
    const auto second =
        client.postJson("/api/v1/me/tracking/start", {{"projectId", kWebsite}}, ContractClient::bearer(accessToken));
    QCOMPARE(second.status, 409);
    QVERIFY(second.message().contains(timeLogId));
    QCOMPARE(client.post("/api/v1/me/tracking/stop", {}, "application/json", ContractClient::bearer(accessToken))
                 .data()
                 .value("timeLog")
                 .toObject()
                 .value("id")
                 .toString(),
             timeLogId);

    const QDir dir(dataDir.path());
    QCOMPARE(permissionsOf(dir.filePath("signing.key")), 0600);
    QCOMPARE(QFileInfo(dir.filePath("signing.key")).size(), 32);
    QCOMPARE(permissionsOf(dir.filePath("state.json")), 0600);
    const QByteArray state = [&] {
      QFile file(dir.filePath("state.json"));
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!state.isEmpty());
    for (const QString& secret : {deviceCode, accessToken, refreshToken}) {
      QVERIFY2(!state.contains(secret.toUtf8()), "a secret was written to state.json");
    }

    // The journal goes on numbering where the first run stopped.
    QFile journal(dir.filePath("journal.jsonl"));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    long long previous = 0;
    int lines = 0;
    for (const QByteArray& line : journal.readAll().split('\n')) {
      if (line.isEmpty()) continue;
      const long long sequence = QJsonDocument::fromJson(line).object().value("sequence").toInteger();
      QVERIFY2(sequence == previous + 1, line.constData());
      previous = sequence;
      ++lines;
    }
    QVERIFY(lines >= 6);
  }

  void aFreshDataDirStartsClean() {
    QTemporaryDir firstDir;
    QString token;
    {
      DevService first({.dataDir = firstDir.path()});
      QVERIFY2(first.isRunning(), qPrintable(first.errorString()));
      token = first.issueAccessToken();
      QCOMPARE(ContractClient(first.origin())
                   .postJson("/api/v1/me/tracking/start", {{"projectId", kWebsite}}, ContractClient::bearer(token))
                   .status,
               201);
    }
    DevService fresh;
    QVERIFY2(fresh.isRunning(), qPrintable(fresh.errorString()));
    const auto me = ContractClient(fresh.origin()).get(kMe, ContractClient::bearer(token));
    QCOMPARE(me.status, 401);
    QCOMPARE(me.message(), "Invalid token signature");
    QVERIFY(fresh.timeLogs().isEmpty());
    QVERIFY(!ContractClient(fresh.origin()).get("/").body.contains("signed-in user"));
  }

  void theTemporaryFileOfASaveCutShortIsNeitherReadNorKept() {
    QTemporaryDir dataDir;
    const QString leftover = QDir(dataDir.path()).filePath(".state.json.Xy12Ab");
    QFile file(leftover);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(stateWith(timeLogWithId("0b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c41")));
    file.close();
    DevService service({.dataDir = dataDir.path()});
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    QVERIFY(service.timeLogs().isEmpty());
    QVERIFY(!QFileInfo::exists(leftover));
  }

  void aJournalThatIsAPipeDoesNotHoldUpTheStart() {
    QTemporaryDir dataDir;
    QCOMPARE(::mkfifo(QFile::encodeName(QDir(dataDir.path()).filePath("journal.jsonl")).constData(), 0600), 0);
    DevService service({.dataDir = dataDir.path()});
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    QCOMPARE(ContractClient(service.origin()).get(kMe).status, 401);
  }

  void aDamagedStateIsSetAsideAndTheServiceStartsClean_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << "file" << QByteArray("{\"version\": 1, \"accounts\": {");
    QTest::newRow("not an object") << "file" << QByteArray("[1, 2, 3]");
    QTest::newRow("nested a million levels deep") << "file" << QByteArray(1000000, '[');
    QTest::newRow("members of the wrong type") << "file" << QByteArray(R"({"version": 1, "accounts": "all"})");
    QTest::newRow("an unknown version") << "file" << stateWith({}).replace("\"version\":1", "\"version\":7");
    // The profile in front is taken up first; it must be forgotten again when a later member fails.
    QTest::newRow("a time log id that names a path") << "file" << stateWith(timeLogWithId("../../../../etc"));
    QTest::newRow("a time beyond any clock") << "file"
                                             << stateWith(timeLogWithId("0b6f4c1e-2a57-4d0e-9a1c-5e3f7d2b8c41"))
                                                    .replace("1772442600000", "9223372036854775807");
    QTest::newRow("larger than the service reads") << "huge" << QByteArray();
    QTest::newRow("a named pipe") << "fifo" << QByteArray();
    QTest::newRow("a link to a state kept elsewhere") << "link" << stateWith({});
  }

  void aDamagedStateIsSetAsideAndTheServiceStartsClean() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QTemporaryDir dataDir;
    QTemporaryDir elsewhere;
    const QString statePath = QDir(dataDir.path()).filePath("state.json");
    if (kind == "file" || kind == "link") {
      const QString target = kind == "file" ? statePath : QDir(elsewhere.path()).filePath("state.json");
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(content), content.size());
      file.close();
      if (kind == "link") QVERIFY(QFile::link(target, statePath));
    } else if (kind == "huge") {
      QFile file(statePath);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.resize(300LL * 1024 * 1024));  // sparse: takes no disk
    } else {
      QCOMPARE(::mkfifo(QFile::encodeName(statePath).constData(), 0600), 0);
    }

    DevService service({.dataDir = dataDir.path()});
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    QVERIFY(service.timeLogs().isEmpty());
    const auto me = ContractClient(service.origin()).get(kMe, ContractClient::bearer(service.issueAccessToken()));
    QCOMPARE(me.data().value("firstName").toString(), "Dana");
    QVERIFY(!ContractClient(service.origin()).get("/").body.contains("signed-in user"));
    QVERIFY(QFileInfo::exists(statePath + ".damaged") || QFileInfo(statePath + ".damaged").isSymLink());
    // The next change is saved as a plain file of its own, whatever stood there before.
    QVERIFY(service.setProfileFields({{"jobTitle", "Illustrator"}}));
    const QFileInfo saved(statePath);
    QVERIFY(saved.isFile() && !saved.isSymLink());
    QCOMPARE(permissionsOf(statePath), 0600);
  }

  void aSigningKeyThatCannotBeTrustedIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("readable by others") << "shared";
    QTest::newRow("not a key's length") << "short";
    QTest::newRow("a link") << "link";
    QTest::newRow("a directory") << "directory";
  }

  void aSigningKeyThatCannotBeTrustedIsRefused() {
    QFETCH(QString, kind);
    QTemporaryDir dataDir;
    QTemporaryDir elsewhere;
    const QString keyPath = QDir(dataDir.path()).filePath("signing.key");
    const QString outside = QDir(elsewhere.path()).filePath("key");
    {
      QFile file(kind == "link" ? outside : keyPath);
      if (kind != "directory") {
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(kind == "short" ? 16 : 32, 'k'));
        file.close();
        QVERIFY(file.setPermissions(kind == "shared" ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                     : QFile::ReadOwner | QFile::WriteOwner));
      }
    }
    if (kind == "link") QVERIFY(QFile::link(outside, keyPath));
    if (kind == "directory") QVERIFY(QDir().mkdir(keyPath));

    const Run run = runBriefly(dataDir.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("signing key"), run.err.constData());
    QVERIFY(!QFileInfo::exists(QDir(dataDir.path()).filePath("state.json")));
  }
};

QTEST_GUILESS_MAIN(TestDevServiceRestart)
#include "test_devservice_restart.moc"
