#include "api/api_client.h"
#include "api_outcome.h"
#include "client_under_test.h"
#include "log_capture.h"
#include "shared_dev_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace vantrel;
using test::ApiOutcome;
using test::DevService;
using test::DevServiceSuite;

namespace {

const QString kMe = QStringLiteral("/api/v1/users/me");
const QString kRefresh = QStringLiteral("/api/v1/auth/tokens/refresh");

QStringList tokenIds(const QJsonArray& sent) {
  QStringList ids;
  for (const auto& entry : sent) ids << entry.toObject().value("tokenId").toVariant().toString();
  return ids;
}

}  // namespace

class TestTokenRefresh : public DevServiceSuite {
  Q_OBJECT

 private:
  // A fresh client for every test function.
  std::unique_ptr<test::ClientUnderTest> m_under;

  void initTest() override { m_under = std::make_unique<test::ClientUnderTest>(service().origin()); }
  void cleanupTest() override { m_under.reset(); }

 private slots:

  void aPassedExpiryRefreshesBeforeSending() {
    m_under->tokens.accessToken = service().issueAccessToken(-60);
    m_under->tokens.expiryText = "2020-01-01T00:00:00.000";
    m_under->tokens.refreshToken = service().issueRefreshToken();
    const QString oldToken = m_under->tokens.accessToken;
    test::LogCapture logs;

    auto call = m_under->client.send(ApiRequest::get(kMe));
    const ApiOutcome outcome = ApiOutcome::of(call);

    QVERIFY2(outcome.body, qPrintable(outcome.errorText));
    QVERIFY(m_under->tokens.accessToken != oldToken);
    QCOMPARE(m_under->tokens.savedAccessTokens.size(), 1);
    QVERIFY(logs.contains("Token expired, attempting refresh"));
    QVERIFY(logs.contains("Token refreshed successfully"));
    QCOMPARE(service().journal(kMe).size(), 1);
    QCOMPARE(service().journal(kRefresh).size(), 1);
    for (const QString& secret : {oldToken, m_under->tokens.accessToken, m_under->tokens.refreshToken})
      QVERIFY(!logs.mentions(secret));
  }

  void twoRequestsMeeting401ShareOneRefresh() {
    // The refresh answers late, so the second 401 surely arrives while it runs.
    QVERIFY(service().delayNext(kRefresh, std::chrono::milliseconds(300)));
    m_under->tokens.accessToken = service().issueAccessToken(-60);
    m_under->tokens.refreshToken = service().issueRefreshToken();
    test::LogCapture logs;

    auto first = m_under->client.send(ApiRequest::get(kMe));
    auto second = m_under->client.send(ApiRequest::get("/api/v1/me/projects"));
    const ApiOutcome firstOutcome = ApiOutcome::of(first);
    const ApiOutcome secondOutcome = ApiOutcome::of(second);

    QVERIFY2(firstOutcome.body, qPrintable(firstOutcome.errorText));
    QVERIFY2(secondOutcome.body, qPrintable(secondOutcome.errorText));
    QCOMPARE(service().journal(kRefresh).size(), 1);
    QCOMPARE(logs.count("Queue length: "), 1);
    QVERIFY(logs.contains("Queue length: 1"));
    QVERIFY(logs.contains("Processing queue with 1 requests"));
    QVERIFY(!m_under->client.isRefreshing());

    // Whichever 401 came second waited in the queue and went out after the first one's re-send,
    // with the same new token.
    const QString projects = QStringLiteral("/api/v1/me/projects");
    const bool projectsQueued = logs.contains("Queueing request to: " + (m_under->client.origin() + projects));
    QVERIFY(projectsQueued || logs.contains("Queueing request to: " + (m_under->client.origin() + kMe)));
    const QString queuedPath = projectsQueued ? projects : kMe;
    const QString resentPath = projectsQueued ? kMe : projects;
    QStringList order;
    for (const auto& entry : service().journal()) order << entry.toObject().value("path").toString();
    QVERIFY(order.lastIndexOf(resentPath) < order.lastIndexOf(queuedPath));
    QCOMPARE(tokenIds(service().journal(kMe)).last(), tokenIds(service().journal(projects)).last());
  }

  void withoutARefreshTokenTheCallerGetsItsOwn401() {
    QVERIFY(service().failNext(kMe, 401, "Session expired"));
    m_under->tokens.accessToken = service().issueAccessToken();
    test::LogCapture logs;

    auto call = m_under->client.send(ApiRequest::get(kMe));
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.status, 401);
    QCOMPARE(outcome.errorText, QStringLiteral("Session expired"));
    QVERIFY(logs.contains("401 DETECTED ::: CALLING TOKEN REFRESH"));
    QVERIFY(logs.contains("Failing all 0 queued requests"));
    QVERIFY(!m_under->client.isRefreshing());
  }

  void aRejectedRefreshFailsTheQueuedRequestToo() {
    DevService::Answer rejected;
    rejected.status = 401;
    rejected.body = QJsonObject{{"message", "Refresh token revoked"}};
    rejected.delay = std::chrono::milliseconds(300);
    QVERIFY(service().script(kRefresh, rejected));
    m_under->tokens.accessToken = service().issueAccessToken(-60);
    m_under->tokens.refreshToken = service().issueRefreshToken();
    test::LogCapture logs;

    auto first = m_under->client.send(ApiRequest::get(kMe));
    auto second = m_under->client.send(ApiRequest::get("/api/v1/me/projects"));
    const ApiOutcome firstOutcome = ApiOutcome::of(first);
    const ApiOutcome secondOutcome = ApiOutcome::of(second);

    // The request whose 401 started the refresh gets its own 401; the queued one the failure without answer.
    const bool firstRefreshed = firstOutcome.status == 401;
    const ApiOutcome& refresher = firstRefreshed ? firstOutcome : secondOutcome;
    const ApiOutcome& queued = firstRefreshed ? secondOutcome : firstOutcome;
    QCOMPARE(refresher.status, 401);
    QCOMPARE(queued.errorText, QStringLiteral("An  Error Occurred"));
    QCOMPARE(queued.status, 500);
    QVERIFY(logs.contains("Failing all 1 queued requests"));
    QVERIFY(logs.contains("Failed to refresh token: "));
    QVERIFY(!m_under->client.isRefreshing());
  }

  void aResentRequestMeeting401AgainEndsWithItsOwnError() {
    QVERIFY(service().failNext(kMe, 401, "Still not you", 2));
    m_under->tokens.accessToken = service().issueAccessToken();
    m_under->tokens.refreshToken = service().issueRefreshToken();

    auto call = m_under->client.send(ApiRequest::get(kMe));
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.status, 401);
    QCOMPARE(outcome.errorText, QStringLiteral("Still not you"));
    QCOMPARE(service().journal(kMe).size(), 2);
    QVERIFY(!m_under->client.isRefreshing());

    auto after = m_under->client.send(ApiRequest::get(kMe));
    QVERIFY(ApiOutcome::of(after).body);
  }

  void anUnreadableStoredExpiryFailsBeforeSending() {
    m_under->tokens.accessToken = service().issueAccessToken();
    m_under->tokens.expiryText = "not a date";

    auto call = m_under->client.send(ApiRequest::get(kMe));
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.errorText, QStringLiteral("An error occurred"));
    QCOMPARE(service().journal(kMe).size(), 0);
  }

  // An answer one stray byte away from JSON still carries its tokens: no log line may show any of them, whether
  // the client reads it as a refresh, a GET's data or a POST's text.
  void malformedAnswersCarryingTokensLeaveNoTraceInTheLog_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("ending");  // what follows the refresh token's last byte
    for (const QString& path : {kRefresh, kMe, QStringLiteral("/api/v1/auth/desktop/poll")}) {
      QTest::addRow("%s, stray byte", qPrintable(path)) << path << QByteArray("\"}}x");
      QTest::addRow("%s, cut short", qPrintable(path)) << path << QByteArray();
      QTest::addRow("%s, control byte", qPrintable(path)) << path << QByteArray("\x01\"}}");
    }
  }

  void malformedAnswersCarryingTokensLeaveNoTraceInTheLog() {
    QFETCH(QString, path);
    QFETCH(QByteArray, ending);
    const QString leakedAccess = service().issueAccessToken();
    const QString leakedRefresh = service().issueRefreshToken();
    const QByteArray body = "{\"success\":true,\"data\":{\"status\":\"approved\",\"accessToken\":\"" +
                            leakedAccess.toUtf8() + "\",\"refreshToken\":\"" + leakedRefresh.toUtf8() + ending;
    DevService::Answer answer;
    answer.status = 200;
    answer.rawBody = body;
    QVERIFY(service().script(path, answer));
    m_under->tokens.accessToken = service().issueAccessToken(path == kRefresh ? -60 : 600);
    m_under->tokens.expiryText = path == kRefresh ? "2020-01-01T00:00:00.000" : "2100-01-01T00:00:00.000";
    m_under->tokens.refreshToken = service().issueRefreshToken();
    test::LogCapture logs;

    if (path.endsWith("poll")) {
      auto poll = m_under->client.send(ApiRequest::post(path).json(Json{{"deviceCode", "dc"}}).withoutToken());
      ApiOutcome::of(poll);
    } else {
      auto get = m_under->client.send(ApiRequest::get(path == kRefresh ? kMe : path));
      ApiOutcome::of(get);
    }

    QVERIFY(!service().journal(path).isEmpty());  // the malformed answer was taken (a refresh may follow)
    QVERIFY(logs.records().size() > 3);
    for (const QString& secret : {leakedAccess, leakedRefresh}) {
      for (const QString& part : {secret.left(20), secret.right(20), secret.section(u'.', 1, 1).left(20)}) {
        QVERIFY2(!logs.mentions(part), qPrintable(logs.lines().join(u'\n')));
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestTokenRefresh)
#include "test_token_refresh.moc"
