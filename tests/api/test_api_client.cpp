#include "api/api_client.h"
#include "api_outcome.h"
#include "client_under_test.h"
#include "log_capture.h"
#include "shared_dev_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using test::ApiOutcome;
using test::DevService;
using test::DevServiceSuite;

class TestApiClient : public DevServiceSuite {
  Q_OBJECT

 private:
  // A fresh client for every test function.
  std::unique_ptr<test::ClientUnderTest> m_under;

  QJsonObject lastRequest(const QString& path) {
    const QJsonArray sent = service().journal(path);
    return sent.isEmpty() ? QJsonObject() : sent.last().toObject();
  }

  void initTest() override { m_under = std::make_unique<test::ClientUnderTest>(service().origin()); }
  void cleanupTest() override { m_under.reset(); }

 private slots:

  void failuresBecomeTheServicesMessage_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("message text") << 422 << QByteArray(R"({"message":"Project is archived"})") << "Project is archived";
    QTest::newRow("message array") << 400 << QByteArray(R"({"message":["first","second"]})") << "first";
    QTest::newRow("empty array") << 400 << QByteArray(R"({"message":[]})") << "An error occurred";
    QTest::newRow("no message") << 404 << QByteArray(R"({"success":false})") << "An error occurred";
    QTest::newRow("number message") << 403 << QByteArray(R"({"message":42})") << "42";
    QTest::newRow("500 without body") << 500 << QByteArray() << "An  Error Occurred";
    QTest::newRow("html body") << 400 << QByteArray("<html>bad</html>") << "An  Error Occurred";
    QTest::newRow("502 with message") << 502 << QByteArray(R"({"message":"Upstream down"})") << "Opss: Upstream down!";
    QTest::newRow("409 with message") << 409 << QByteArray(R"({"message":"Conflict"})") << "Opss: Conflict!";
  }

  void failuresBecomeTheServicesMessage() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    DevService::Answer answer;
    answer.status = status;
    answer.rawBody = body;
    answer.contentType = "application/json";
    QVERIFY(service().script("/api/v1/users/me", answer));
    m_under->tokens.accessToken = service().issueAccessToken();

    auto call = m_under->client.send(ApiRequest::get("/api/v1/users/me"));
    const ApiOutcome outcome = ApiOutcome::of(call);

    QVERIFY(!outcome.body);
    QCOMPARE(outcome.errorText, expected);
    QCOMPARE(outcome.status, status);
  }

  void theRequestsTokenUseDecidesTheAuthorizationHeader() {
    m_under->tokens.accessToken = service().issueAccessToken();

    // A request without the token drops an Authorization header even when the caller put one in.
    ApiRequest request = ApiRequest::post("/api/v1/auth/desktop/init").json(Json{{"deviceName", "PC"}}).withoutToken();
    request.setHeader("Authorization", "Bearer smuggled");
    auto init = m_under->client.send(request);
    QVERIFY(ApiOutcome::of(init).body);
    const QJsonObject initHeaders = lastRequest("/api/v1/auth/desktop/init").value("headers").toObject();
    QVERIFY(!initHeaders.contains("authorization"));
    QVERIFY(!initHeaders.contains("requirestoken"));
    QCOMPARE(initHeaders.value("accept").toString(), QStringLiteral("application/json"));
    QCOMPARE(initHeaders.value("content-type").toString(), QStringLiteral("application/json"));

    auto me = m_under->client.send(ApiRequest::get("/api/v1/users/me"));
    QVERIFY(ApiOutcome::of(me).body);
    const QJsonObject meRequest = lastRequest("/api/v1/users/me");
    QCOMPARE(meRequest.value("headers").toObject().value("authorization").toString(), QStringLiteral("Bearer ***"));
    QVERIFY(!meRequest.value("tokenId").isNull());
    QVERIFY(!meRequest.value("headers").toObject().contains("requirestoken"));
  }

  void aFormGoesAsMultipartWithoutAccept() {
    m_under->tokens.accessToken = service().issueAccessToken();
    auto projects = m_under->client.send(ApiRequest::get("/api/v1/me/projects"));
    const QString projectsBody = *ApiOutcome::of(projects).body;
    const QString projectId =
        QString::fromStdString(Json::parse(projectsBody.toStdString())["data"]["projects"][0]["id"].get<std::string>());
    auto start = m_under->client.send(
        ApiRequest::post("/api/v1/me/tracking/start").json(Json{{"projectId", projectId.toStdString()}}));
    const QString started = *ApiOutcome::of(start).body;
    const std::string timeLogId = Json::parse(started.toStdString())["data"]["timeLog"]["id"].get<std::string>();

    QTemporaryDir dir;
    QFile png(dir.filePath("screenshot_1.png"));
    QVERIFY(png.open(QIODevice::WriteOnly));
    png.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
    png.close();
    MultipartForm form;
    form.fields = {{"timeLogId", QString::fromStdString(timeLogId)}, {"capturedAt", "2026-12-16 09:00:00.000"}};
    form.fileField = "file";
    form.filePath = png.fileName();

    auto upload = m_under->client.send(ApiRequest::post("/api/v1/me/tracking/screenshots").form(form));
    const ApiOutcome outcome = ApiOutcome::of(upload);
    QVERIFY2(outcome.body, qPrintable(outcome.errorText));

    const QJsonObject sent = lastRequest("/api/v1/me/tracking/screenshots");
    const QJsonObject headers = sent.value("headers").toObject();
    QVERIFY(!headers.contains("accept"));
    QVERIFY(headers.value("content-type").toString().startsWith("multipart/form-data; boundary="));
    QCOMPARE(sent.value("status").toInt(), 201);
  }

  void logLinesShowNoSecret() {
    m_under->tokens.accessToken = service().issueAccessToken();
    test::LogCapture logs;

    auto init = m_under->client.send(
        ApiRequest::post("/api/v1/auth/desktop/init").json(Json{{"deviceName", "PC"}}).withoutToken());
    const QString initBody = *ApiOutcome::of(init).body;
    const Json initData = Json::parse(initBody.toStdString())["data"];
    const QString deviceCode = QString::fromStdString(initData["deviceCode"].get<std::string>());
    QVERIFY(service().approveSignIn(QString::fromStdString(initData["userCode"].get<std::string>())));
    auto poll = m_under->client.send(ApiRequest::post("/api/v1/auth/desktop/poll")
                                         .json(Json{{"deviceCode", deviceCode.toStdString()}})
                                         .withoutToken());
    const QString pollBody = *ApiOutcome::of(poll).body;
    const QString issued =
        QString::fromStdString(Json::parse(pollBody.toStdString())["data"]["accessToken"].get<std::string>());
    auto me = m_under->client.send(ApiRequest::get("/api/v1/users/me"));
    QVERIFY(ApiOutcome::of(me).body);

    QVERIFY(logs.contains("🚀 REQUEST DETAILS:"));
    QVERIFY(logs.contains(
        "HEADERS INTERCEPTOR: {Accept: application/json, Content-Type: application/json, Authorization: Bearer ***}"));
    QVERIFY(logs.contains("✅ RESPONSE DETAILS:"));
    QVERIFY(logs.contains("STATUS CODE: 200"));
    for (const QString& secret : {m_under->tokens.accessToken, issued, deviceCode}) {
      QVERIFY2(!logs.mentions(secret), qPrintable("a log line shows " + secret.left(12)));
    }
  }

  void aSlowAnswerIsRetriedOnceAfter600ms() {
    QVERIFY(service().delayNext("/api/v1/users/me", std::chrono::seconds(30)));
    m_under->tokens.accessToken = service().issueAccessToken();
    test::LogCapture logs;

    auto call = m_under->client.send(ApiRequest::get("/api/v1/users/me"));
    QTRY_COMPARE(service().journal("/api/v1/users/me").size(), 1);
    m_under->time.advance(std::chrono::milliseconds(9999));
    // The request's watchdog is still set, a millisecond short of its time-out: nothing has aborted it.
    QCOMPARE(m_under->time.nextDue(), std::optional<Timers::Duration>(1));
    QVERIFY(!logs.contains("Retrying request"));
    m_under->time.advance(std::chrono::milliseconds(1));
    QTRY_VERIFY(logs.contains("Retrying request (attempt 1): " + (m_under->client.origin() + "/api/v1/users/me")));
    m_under->time.advance(std::chrono::milliseconds(599));
    // The back-off still has a millisecond to go: the retry cannot have been sent.
    QCOMPARE(m_under->time.nextDue(), std::optional<Timers::Duration>(1));
    QCOMPARE(service().journal("/api/v1/users/me").size(), 1);
    m_under->time.advance(std::chrono::milliseconds(1));

    const ApiOutcome outcome = ApiOutcome::of(call);
    QVERIFY2(outcome.body, qPrintable(outcome.errorText));
    QVERIFY(outcome.body->contains("firstName"));
    QCOMPARE(service().journal("/api/v1/users/me").size(), 2);
    service().clearScripts();
  }

  void aRetryThatFailsGivesTheFirstError() {
    QVERIFY(service().delayNext("/api/v1/users/me", std::chrono::seconds(30), 2));
    m_under->tokens.accessToken = service().issueAccessToken();
    test::LogCapture logs;

    auto call = m_under->client.send(ApiRequest::get("/api/v1/users/me"));
    QTRY_COMPARE(service().journal("/api/v1/users/me").size(), 1);
    m_under->time.advance(std::chrono::seconds(10));
    QTRY_VERIFY(logs.contains("Retrying request (attempt 1)"));
    m_under->time.advance(std::chrono::milliseconds(600));
    QTRY_COMPARE(service().journal("/api/v1/users/me").size(), 2);
    m_under->time.advance(std::chrono::seconds(10));

    const ApiOutcome outcome = ApiOutcome::of(call);
    QCOMPARE(outcome.errorText, QStringLiteral("An  Error Occurred"));
    QCOMPARE(outcome.status, 500);
    QVERIFY(logs.contains("Retry attempt 1 failed: "));
    service().clearScripts();
  }

  void a503IsNotRetried() {
    QVERIFY(service().failNext("/api/v1/users/me", 503, "Maintenance"));
    m_under->tokens.accessToken = service().issueAccessToken();
    test::LogCapture logs;

    auto call = m_under->client.send(ApiRequest::get("/api/v1/users/me"));
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.errorText, QStringLiteral("Opss: Maintenance!"));
    QVERIFY(!logs.contains("Retrying request"));
    QCOMPARE(service().journal("/api/v1/users/me").size(), 1);
    QVERIFY(logs.contains("❌ ERROR DETAILS:"));
    QVERIFY(logs.contains("STATUS CODE: 503"));
  }

  void aLostConnectionReadsAsTheFixedText() {
    // Qt itself sends once more after a dropped connection: two drops per attempt, two attempts.
    QVERIFY(service().dropNext("/api/v1/users/me", 4));
    m_under->tokens.accessToken = service().issueAccessToken();
    test::LogCapture logs;

    auto call = m_under->client.send(ApiRequest::get("/api/v1/users/me"));
    QTRY_VERIFY(logs.contains("Retrying request (attempt 1)"));
    m_under->time.advance(std::chrono::milliseconds(600));
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.errorText, QStringLiteral("An  Error Occurred"));
    QVERIFY(logs.contains("STATUS CODE: null"));
  }
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
