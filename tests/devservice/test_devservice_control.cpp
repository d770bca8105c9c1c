#include "contract_client.h"
#include "shared_dev_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vantrel::test::ContractClient;
using vantrel::test::DevService;
using vantrel::test::DevServiceSuite;

namespace {

const QString kMe = QStringLiteral("/api/v1/users/me");
const QString kPoll = QStringLiteral("/api/v1/auth/desktop/poll");

QString tokenId(const QString& token) {
  const QByteArray payload = QByteArray::fromBase64(token.toLatin1().split('.').value(1),
                                                    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  return QJsonDocument::fromJson(payload).object().value("jti").toString();
}

}  // namespace

// The control API: scripted answers, latency, dropped connections, the journal of received requests, and who may
// use it.
class TestDevServiceControl : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<ContractClient> m_client;
  ContractClient::Headers m_auth;

  void initTest() override {
    m_client = std::make_unique<ContractClient>(service().origin());
    m_auth = ContractClient::bearer(service().issueAccessToken());
  }

 private slots:
  void scriptedAnswersReplaceTheNextNAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("body");
    QTest::addColumn<QByteArray>("rawBody");
    QTest::addColumn<QByteArray>("expectedBody");
    QTest::newRow("JSON body") << 422 << QJsonValue(QJsonObject{{"message", QJsonArray{"first", "second"}}})
                               << QByteArray() << QByteArray(R"({"message":["first","second"]})");
    QTest::newRow("raw body") << 502 << QJsonValue(QJsonValue::Undefined) << QByteArray("<html>Bad gateway</html>")
                              << QByteArray("<html>Bad gateway</html>");
    QTest::newRow("standard envelope") << 503 << QJsonValue(QJsonValue::Undefined) << QByteArray()
                                       << QByteArray(
                                              R"({"success":false,"statusCode":503,"message":"Scripted failure"})");
    QTest::newRow("a success in place of the real one")
        << 200 << QJsonValue(QJsonObject{{"data", QJsonValue::Null}}) << QByteArray() << QByteArray(R"({"data":null})");
  }

  void scriptedAnswersReplaceTheNextNAnswers() {
    QFETCH(int, status);
    QFETCH(QJsonValue, body);
    QFETCH(QByteArray, rawBody);
    QFETCH(QByteArray, expectedBody);
    DevService::Answer answer;
    answer.status = status;
    answer.body = body;
    if (!rawBody.isNull()) answer.rawBody = rawBody;
    QVERIFY2(service().script(kMe, answer, 2), qPrintable(service().errorString()));

    for (int i = 0; i < 2; ++i) {
      const auto scripted = m_client->get(kMe, m_auth);
      QCOMPARE(scripted.status, status);
      QCOMPARE(scripted.body, expectedBody);
    }
    QCOMPARE(m_client->get(kMe, m_auth).status, 200);
    QCOMPARE(m_client->get("/api/v1/me/projects", m_auth).status, 200);  // other paths never were affected
  }

  void aScriptMayNameTheMethod() {
    DevService::Answer answer;
    answer.status = 500;
    answer.method = "POST";
    QVERIFY(service().script("/api/v1/me/tracking/pause", answer));
    QCOMPARE(m_client->get("/api/v1/me/tracking/pause", m_auth).status, 404);
    QCOMPARE(m_client->post("/api/v1/me/tracking/pause", {}, "application/json", m_auth).status, 500);
  }

  void aDelayHoldsTheAnswerBack() {
    QVERIFY(service().delayNext(kMe, std::chrono::milliseconds(400)));
    QElapsedTimer timer;
    timer.start();
    const auto slow = m_client->get(kMe, m_auth);
    QVERIFY2(timer.elapsed() >= 400, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(slow.status, 200);
    QCOMPARE(slow.data().value("firstName").toString(), "Dana");

    timer.restart();
    QCOMPARE(m_client->get(kMe, m_auth).status, 200);
    QVERIFY(timer.elapsed() < 400);
  }

  void aDelayPastTheClientsTimeoutTimesItOutWhileOthersAreServed() {
    QVERIFY(service().delayNext(kMe, std::chrono::seconds(11)));
    ContractClient impatient(service().origin());
    impatient.setReadTimeout(std::chrono::milliseconds(300));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!impatient.get(kMe, m_auth).answered);
    QCOMPARE(m_client->get("/api/v1/me/projects", m_auth).status, 200);
    // Clearing cuts the held request short, so nothing lingers for eleven seconds.
    QVERIFY(service().clearScripts());
    QVERIFY(timer.elapsed() < 5000);
  }

  void aDroppedConnectionGetsNoAnswer() {
    QVERIFY(service().dropNext(kMe));
    const auto dropped = m_client->get(kMe, m_auth);
    QVERIFY(!dropped.answered);
    QCOMPARE(m_client->get(kMe, m_auth).status, 200);
    const QJsonArray journal = service().journal(kMe);
    QCOMPARE(journal.size(), 2);
    QCOMPARE(journal[0].toObject().value("dropped").toBool(), true);
    QVERIFY(journal[0].toObject().value("status").isNull());
    QCOMPARE(journal[1].toObject().value("status").toInt(), 200);
  }

  void aQtClientMeetsTheDropOnlyAfterItsOneQuietResend_data() {
    QTest::addColumn<int>("drops");
    QTest::addColumn<int>("status");
    QTest::newRow("one drop is hidden by the resend") << 1 << 200;
    QTest::newRow("two drops reach the caller") << 2 << 0;
  }

  void aQtClientMeetsTheDropOnlyAfterItsOneQuietResend() {
    // Qt sends a request again, once, when its connection closes before any byte of an answer. App tests that want
    // the caller to see a lost connection script two drops; this pins that knowledge.
    QFETCH(int, drops);
    QFETCH(int, status);
    QVERIFY(service().dropNext(kMe, drops));
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(service().origin() + kMe));
    request.setRawHeader("Authorization", m_auth.first().second);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    if (status == 0) QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
    QCOMPARE(service().journal(kMe).size(), 2);
  }

  void scriptsAreRefusedWhenTheyMeanNothing_data() {
    QTest::addColumn<QJsonObject>("body");
    QTest::newRow("no path") << QJsonObject{{"status", 500}};
    QTest::newRow("nothing to do") << QJsonObject{{"path", "/api/v1/users/me"}};
    QTest::newRow("a control path") << QJsonObject{{"path", "/__control/reset"}, {"status", 500}};
    QTest::newRow("status out of range") << QJsonObject{{"path", "/x"}, {"status", 42}};
    QTest::newRow("body without status") << QJsonObject{{"path", "/x"}, {"body", QJsonObject()}};
    QTest::newRow("negative delay") << QJsonObject{{"path", "/x"}, {"delayMs", -1}};
  }

  void scriptsAreRefusedWhenTheyMeanNothing() {
    QFETCH(QJsonObject, body);
    const auto reply = m_client->postJson("/__control/faults", body);
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.message().isEmpty());
  }

  void theJournalShowsWhatWasSentWithoutItsSecrets() {
    const QString accessToken = m_auth.first().second.mid(7);
    QCOMPARE(m_client->get(kMe, m_auth).status, 200);
    const auto init = m_client->postJson("/api/v1/auth/desktop/init", {{"deviceName", "Laptop"}});
    const QString deviceCode = init.data().value("deviceCode").toString();
    QVERIFY(service().approveSignIn(init.data().value("userCode").toString()));
    const auto approved = m_client->postJson(kPoll, {{"deviceCode", deviceCode}});
    const QString issuedToken = approved.data().value("accessToken").toString();
    QVERIFY(!issuedToken.isEmpty());
    QCOMPARE(m_client->get(kMe, ContractClient::Headers{{"Authorization", "Bearer "}}).status, 401);

    const QJsonArray journal = service().journal();
    QCOMPARE(journal.size(), 4);
    const QJsonObject me = journal[0].toObject();
    QCOMPARE(me.value("method").toString(), "GET");
    QCOMPARE(me.value("path").toString(), kMe);
    QCOMPARE(me.value("headers").toObject().value("authorization").toString(), "Bearer ***");
    QCOMPARE(me.value("tokenId").toString(), tokenId(accessToken));
    QCOMPARE(me.value("status").toInt(), 200);

    const QJsonObject poll = journal[2].toObject();
    QCOMPARE(poll.value("body").toObject().value("kind").toString(), "json");
    QCOMPARE(poll.value("body").toObject().value("json").toObject().value("deviceCode").toString(), "***");
    // HTTP drops the trailing blank of "Bearer ": what arrives is the scheme alone.
    QCOMPARE(journal[3].toObject().value("headers").toObject().value("authorization").toString(), "Bearer");
    QVERIFY(journal[3].toObject().value("tokenId").isNull());

    QFile file(QDir(service().dataDir()).filePath("journal.jsonl"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    const QByteArray inMemory = QJsonDocument(journal).toJson();
    for (const QString& secret : {accessToken, deviceCode, issuedToken}) {
      QVERIFY2(!onDisk.contains(secret.toUtf8()), "a secret reached journal.jsonl");
      QVERIFY2(!inMemory.contains(secret.toUtf8()), "a secret reached the journal");
    }
    QVERIFY(onDisk.contains("/api/v1/auth/desktop/poll"));
  }

  void theJournalFilesStayWithinTheirCap() {
    // Its own service: the other tests read journal.jsonl, which this one turns over.
    DevService service;
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    const ContractClient client(service.origin());
    // Bodies just under the size the journal still shows as JSON make about 60 KiB a line: 24 MiB in all, three
    // times what one file may hold.
    const QJsonObject body{{"deviceName", QString(60 * 1024, 'x')}};
    constexpr int kRequests = 400;
    for (int i = 0; i < kRequests; ++i) QCOMPARE(client.postJson("/api/v1/auth/desktop/init", body).status, 400);

    const QDir dir(service.dataDir());
    QCOMPARE(dir.entryList({"journal*"}, QDir::Files), QStringList({"journal.1.jsonl", "journal.jsonl"}));
    constexpr qint64 kFileCap = 8 * 1024 * 1024;
    QList<long long> sequences;
    for (const char* name : {"journal.1.jsonl", "journal.jsonl"}) {
      QFile file(dir.filePath(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY2(file.size() <= kFileCap && file.size() > kFileCap / 2, qPrintable(QString::number(file.size())));
      const QByteArray text = file.readAll();
      QVERIFY2(text.endsWith('\n'), name);
      for (const QByteArray& line : text.chopped(1).split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        QVERIFY2(entry.contains("sequence"), "a line that is not a whole entry");
        sequences.append(entry.value("sequence").toInteger());
      }
    }
    // The two files hold the newest entries without a gap, up to the last request.
    QCOMPARE(sequences.last(), kRequests);
    for (qsizetype i = 1; i < sequences.size(); ++i) QCOMPARE(sequences[i], sequences[i - 1] + 1);
  }

  void theJournalSummarisesUploadsAndFiltersByPath() {
    const QString id =
        m_client->postJson("/api/v1/me/tracking/start", {{"projectId", "3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11"}}, m_auth)
            .data()
            .value("timeLog")
            .toObject()
            .value("id")
            .toString();
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "pixels";
    QCOMPARE(m_client
                 ->postMultipart("/api/v1/me/tracking/screenshots",
                                 {{"timeLogId", id.toUtf8(), {}, {}},
                                  {"capturedAt", "2026-03-02 09:10:00.120", {}, {}},
                                  {"file", png, "screenshot_1.png", "image/png"}},
                                 m_auth)
                 .status,
             201);
    const QJsonArray uploads = service().journal("/api/v1/me/tracking/screenshots");
    QCOMPARE(uploads.size(), 1);
    const QJsonObject body = uploads[0].toObject().value("body").toObject();
    QCOMPARE(body.value("kind").toString(), "multipart");
    const QJsonArray parts = body.value("parts").toArray();
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].toObject().value("value").toString(), id);
    QCOMPARE(parts[2].toObject().value("filename").toString(), "screenshot_1.png");
    QCOMPARE(parts[2].toObject().value("contentType").toString(), "image/png");
    QCOMPARE(parts[2].toObject().value("size").toInt(), png.size());
    QVERIFY(!parts[2].toObject().contains("value"));
    QVERIFY(uploads[0]
                .toObject()
                .value("headers")
                .toObject()
                .value("content-type")
                .toString()
                .startsWith("multipart/form-data"));

    QVERIFY(service().clearJournal());
    QVERIFY(service().journal().isEmpty());
  }

  void controlCallsAreForThisMachineAndJsonOnly_data() {
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::newRow("loopback, JSON") << QByteArray() << QByteArray("application/json") << 200;
    QTest::newRow("localhost by name") << QByteArray("localhost:8787") << QByteArray("application/json") << 200;
    QTest::newRow("a foreign host name") << QByteArray("attacker.example:8787") << QByteArray("application/json")
                                         << 403;
    QTest::newRow("a form, as a page on another site can post")
        << QByteArray() << QByteArray("application/x-www-form-urlencoded") << 415;
    QTest::newRow("plain text") << QByteArray() << QByteArray("text/plain") << 415;
  }

  void controlCallsAreForThisMachineAndJsonOnly() {
    QFETCH(QByteArray, host);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    ContractClient::Headers headers;
    if (!host.isEmpty()) headers.append({"Host", host});
    QVERIFY(service().failNext(kMe, 500, "scripted"));
    const auto reply = m_client->post("/__control/faults/clear", "{}", contentType, headers);
    QCOMPARE(reply.status, status);
    QCOMPARE(m_client->get(kMe, m_auth).status, status == 200 ? 200 : 500);
    if (!host.isEmpty() && status == 403) {
      QCOMPARE(m_client->get("/", headers).status, 403);  // the overview shows screenshots: same rule
    }
  }

  void resetForgetsEverything() {
    m_client->postJson("/api/v1/me/tracking/start", {{"projectId", "3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11"}}, m_auth);
    QVERIFY(service().setProfileFields({{"firstName", "Changed"}}));
    QVERIFY(service().setProjects({}));
    QVERIFY(service().failNext("/api/v1/me/projects", 500, "scripted"));
    QVERIFY(service().advanceClock(std::chrono::hours(48)));

    QVERIFY(service().reset());
    QVERIFY(service().timeLogs().isEmpty());
    QVERIFY(service().journal().isEmpty());
    QCOMPARE(m_client->get(kMe, m_auth).status, 401);  // tokens are forgotten too
    const auto auth = ContractClient::bearer(service().issueAccessToken());
    const auto me = m_client->get(kMe, auth);
    QCOMPARE(me.data().value("firstName").toString(), "Dana");
    const QDateTime stamp = QDateTime::fromString(me.json.value("timestamp").toString(), Qt::ISODateWithMs);
    QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(!m_client->get("/api/v1/me/projects", auth).data().value("projects").toArray().isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestDevServiceControl)
#include "test_devservice_control.moc"
