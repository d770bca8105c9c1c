#include "api_client.h"
#include "api_outcome.h"
#include "dev_service.h"
#include "log_capture.h"
#include "memory_token_store.h"
#include "virtual_time.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace vantrel;
using test::ApiOutcome;
using test::DevService;

namespace {

const QString kMe = QStringLiteral("/api/v1/users/me");
const QString kRefresh = QStringLiteral("/api/v1/auth/tokens/refresh");

QStringList tokenIds(const QJsonArray& sent) {
  QStringList ids;
  for (const auto& entry : sent) ids << entry.toObject().value("tokenId").toVariant().toString();
  return ids;
}

}  // namespace

class TestTokenRefresh : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DevService> m_service;

 private slots:
  void initTestCase() {
    m_service = std::make_unique<DevService>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
  }
  void init() { QVERIFY(m_service->reset()); }
  void cleanupTestCase() { m_service.reset(); }

  void aPassedExpiryRefreshesBeforeSending() {
    test::VirtualTime time;
    test::MemoryTokenStore tokens;
    tokens.accessToken = m_service->issueAccessToken(-60);
    tokens.expiryText = "2020-01-01T00:00:00.000";
    tokens.refreshToken = m_service->issueRefreshToken();
    const QString oldToken = tokens.accessToken;
    ApiClient client(m_service->origin(), tokens, time, time);
    test::LogCapture logs;

    auto call = client.get(client.url(kMe), ApiClient::defaultHeaders());
    const ApiOutcome outcome = ApiOutcome::of(call);

    QVERIFY2(outcome.body, qPrintable(outcome.errorText));
    QVERIFY(tokens.accessToken != oldToken);
    QCOMPARE(tokens.savedAccessTokens.size(), 1);
    QVERIFY(logs.contains("Token expired, attempting refresh"));
    QVERIFY(logs.contains("Token refreshed successfully"));
    QCOMPARE(m_service->journal(kMe).size(), 1);
    QCOMPARE(m_service->journal(kRefresh).size(), 1);
    for (const QString& secret : {oldToken, tokens.accessToken, tokens.refreshToken}) QVERIFY(!logs.mentions(secret));
  }

  void twoRequestsMeeting401ShareOneRefresh() {
    // The refresh answers late, so the second 401 surely arrives while it runs.
    QVERIFY(m_service->delayNext(kRefresh, std::chrono::milliseconds(300)));
    test::VirtualTime time;
    test::MemoryTokenStore tokens;
    tokens.accessToken = m_service->issueAccessToken(-60);
    tokens.refreshToken = m_service->issueRefreshToken();
    ApiClient client(m_service->origin(), tokens, time, time);
    test::LogCapture logs;

    auto first = client.get(client.url(kMe), ApiClient::defaultHeaders());
    auto second = client.get(client.url("/api/v1/me/projects"), ApiClient::defaultHeaders());
    const ApiOutcome firstOutcome = ApiOutcome::of(first);
    const ApiOutcome secondOutcome = ApiOutcome::of(second);

    QVERIFY2(firstOutcome.body, qPrintable(firstOutcome.errorText));
    QVERIFY2(secondOutcome.body, qPrintable(secondOutcome.errorText));
    QCOMPARE(m_service->journal(kRefresh).size(), 1);
    QCOMPARE(logs.count("Queue length: "), 1);
    QVERIFY(logs.contains("Queue length: 1"));
    QVERIFY(logs.contains("Queueing request to: " + client.url("/api/v1/me/projects")));
    QVERIFY(logs.contains("Processing queue with 1 requests"));
    QVERIFY(!client.isRefreshing());

    // The queued request went out after the first one's re-send, with the same new token.
    const QJsonArray all = m_service->journal();
    QStringList order;
    for (const auto& entry : all) order << entry.toObject().value("path").toString();
    const int resent = order.lastIndexOf(kMe);
    const int queued = order.lastIndexOf("/api/v1/me/projects");
    QVERIFY(resent < queued);
    QCOMPARE(tokenIds(m_service->journal(kMe)).last(), tokenIds(m_service->journal("/api/v1/me/projects")).last());
  }

  void withoutARefreshTokenTheCallerGetsItsOwn401() {
    QVERIFY(m_service->failNext(kMe, 401, "Session expired"));
    test::VirtualTime time;
    test::MemoryTokenStore tokens;
    tokens.accessToken = m_service->issueAccessToken();
    ApiClient client(m_service->origin(), tokens, time, time);
    test::LogCapture logs;

    auto call = client.get(client.url(kMe), ApiClient::defaultHeaders());
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.status, 401);
    QCOMPARE(outcome.errorText, QStringLiteral("Session expired"));
    QVERIFY(logs.contains("401 DETECTED ::: CALLING TOKEN REFRESH"));
    QVERIFY(logs.contains("Failing all 0 queued requests"));
    QVERIFY(!client.isRefreshing());
  }

  void aRejectedRefreshFailsTheQueuedRequestToo() {
    DevService::Answer rejected;
    rejected.status = 401;
    rejected.body = QJsonObject{{"message", "Refresh token revoked"}};
    rejected.delay = std::chrono::milliseconds(300);
    QVERIFY(m_service->script(kRefresh, rejected));
    test::VirtualTime time;
    test::MemoryTokenStore tokens;
    tokens.accessToken = m_service->issueAccessToken(-60);
    tokens.refreshToken = m_service->issueRefreshToken();
    ApiClient client(m_service->origin(), tokens, time, time);
    test::LogCapture logs;

    auto first = client.get(client.url(kMe), ApiClient::defaultHeaders());
    auto second = client.get(client.url("/api/v1/me/projects"), ApiClient::defaultHeaders());
    const ApiOutcome firstOutcome = ApiOutcome::of(first);
    const ApiOutcome secondOutcome = ApiOutcome::of(second);

    QCOMPARE(firstOutcome.status, 401);
    QCOMPARE(secondOutcome.errorText, QStringLiteral("An  Error Occurred"));
    QVERIFY(logs.contains("Failing all 1 queued requests"));
    QVERIFY(logs.contains("Failed to refresh token: "));
    QVERIFY(!client.isRefreshing());
  }

  void aResentRequestMeeting401AgainEndsWithItsOwnError() {
    QVERIFY(m_service->failNext(kMe, 401, "Still not you", 2));
    test::VirtualTime time;
    test::MemoryTokenStore tokens;
    tokens.accessToken = m_service->issueAccessToken();
    tokens.refreshToken = m_service->issueRefreshToken();
    ApiClient client(m_service->origin(), tokens, time, time);

    auto call = client.get(client.url(kMe), ApiClient::defaultHeaders());
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.status, 401);
    QCOMPARE(outcome.errorText, QStringLiteral("Still not you"));
    QCOMPARE(m_service->journal(kMe).size(), 2);
    QVERIFY(!client.isRefreshing());

    auto after = client.get(client.url(kMe), ApiClient::defaultHeaders());
    QVERIFY(ApiOutcome::of(after).body);
  }

  void anUnreadableStoredExpiryFailsBeforeSending() {
    test::VirtualTime time;
    test::MemoryTokenStore tokens;
    tokens.accessToken = m_service->issueAccessToken();
    tokens.expiryText = "not a date";
    ApiClient client(m_service->origin(), tokens, time, time);

    auto call = client.get(client.url(kMe), ApiClient::defaultHeaders());
    const ApiOutcome outcome = ApiOutcome::of(call);

    QCOMPARE(outcome.errorText, QStringLiteral("An error occurred"));
    QCOMPARE(m_service->journal(kMe).size(), 0);
  }
};

QTEST_GUILESS_MAIN(TestTokenRefresh)
#include "test_token_refresh.moc"
