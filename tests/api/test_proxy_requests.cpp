#include "absent_proxy.h"
#include "api/api_client.h"
#include "api/proxy_sign_in.h"
#include "api/proxy_trouble.h"
#include "api_outcome.h"
#include "client_under_test.h"
#include "core/outcome.h"
#include "forward_proxy.h"
#include "local_server.h"
#include "log_capture.h"
#include "retries_on_virtual_time.h"
#include "shared_dev_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace vantrel;
using test::ApiOutcome;
using test::DevServiceSuite;
using test::ForwardProxy;

namespace {

const QString kProfile = QStringLiteral("/api/v1/users/me");

// The proxy variables a test sets, taken away again when it ends, so that no other test goes through its proxy.
class ProxyVariables {
 public:
  static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "no_proxy",
                                           "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"};
  ProxyVariables() { clear(); }
  ~ProxyVariables() { clear(); }
  void set(const char* name, const QString& value) { qputenv(name, value.toUtf8()); }

 private:
  static void clear() {
    for (const char* name : kNames) qunsetenv(name);
  }
};

// The requests the proxy passed on to the service, as squid logged them.
QList<ForwardProxy::Request> passedOn(const ForwardProxy& proxy) {
  QList<ForwardProxy::Request> passed;
  for (const auto& request : proxy.accessLog()) {
    if (request.status != 407) passed << request;
  }
  return passed;
}

// The proxy's verdict on a failed call, as the screens tell it.
std::optional<QString> troubleOf(QCoro::Task<QString>& call) {
  try {
    test::awaitTask(call);
  } catch (...) {
    return ProxyTrouble::of(StepFailure(std::current_exception(), QString(), QString()));
  }
  return std::nullopt;
}

}  // namespace

class TestProxyRequests : public DevServiceSuite {
  Q_OBJECT

 private:
  std::unique_ptr<test::ClientUnderTest> m_under;
  std::unique_ptr<ProxyVariables> m_variables;

  void initTest() override {
    m_variables = std::make_unique<ProxyVariables>();
    m_under = std::make_unique<test::ClientUnderTest>(service().origin());
    m_under->tokens.accessToken = service().issueAccessToken();
  }
  void cleanupTest() override {
    m_under.reset();
    m_variables.reset();
  }

  ProxySignIn& proxySignIn() { return m_under->proxySignIn; }
  QCoro::Task<QString> profile() { return m_under->client.send(ApiRequest::get(kProfile)); }
  QString profileUrl() const { return m_under->client.origin() + kProfile; }

 private slots:

  // The service on this machine is reached through the proxy the variables name, in either case, unless no_proxy
  // names it: the settings decide, not the address.
  void theProxyVariablesDecideTheWay_data() {
    QTest::addColumn<QByteArray>("proxyVariable");
    QTest::addColumn<QByteArray>("exemptVariable");
    QTest::addColumn<QString>("exempt");
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("http_proxy") << QByteArray("http_proxy") << QByteArray() << QString() << true;
    QTest::newRow("HTTP_PROXY") << QByteArray("HTTP_PROXY") << QByteArray() << QString() << true;
    QTest::newRow("no_proxy names the host")
        << QByteArray("http_proxy") << QByteArray("no_proxy") << "127.0.0.1" << false;
    QTest::newRow("NO_PROXY names the host")
        << QByteArray("HTTP_PROXY") << QByteArray("NO_PROXY") << "example.org,127.0.0.1" << false;
    QTest::newRow("no_proxy names another")
        << QByteArray("http_proxy") << QByteArray("no_proxy") << "example.org" << true;
    QTest::newRow("only https_proxy") << QByteArray("https_proxy") << QByteArray() << QString() << false;
  }

  void theProxyVariablesDecideTheWay() {
    QFETCH(QByteArray, proxyVariable);
    QFETCH(QByteArray, exemptVariable);
    QFETCH(QString, exempt);
    QFETCH(bool, throughProxy);
    ForwardProxy proxy;
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
    m_variables->set(proxyVariable.constData(), proxy.url());
    if (!exemptVariable.isEmpty()) m_variables->set(exemptVariable.constData(), exempt);

    auto call = profile();
    QVERIFY(ApiOutcome::of(call).body);

    QCOMPARE(service().journal(kProfile).size(), 1);
    if (throughProxy) {
      QTRY_COMPARE_WITH_TIMEOUT(proxy.accessLog().size(), 1, 5000);
      QCOMPARE(proxy.accessLog().constFirst().method, QStringLiteral("GET"));
      QCOMPARE(proxy.accessLog().constFirst().url, profileUrl());
      QCOMPARE(proxy.accessLog().constFirst().status, 200);
    } else {
      QTest::qWait(200);
      QCOMPARE(proxy.accessLog().size(), 0);
    }
  }

  // Requests that meet a proxy wanting a login wait for one question, whatever their number; once answered all go,
  // the login is kept for the next run (which asks nothing), and no log line carries the password.
  void requestsWaitForOneAnswerAndTheLoginIsKept() {
    const QString password = u"canary-" % QUuid::createUuid().toString(QUuid::WithoutBraces);
    ForwardProxy proxy({ForwardProxy::Login{QStringLiteral("alice"), password}});
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
    m_variables->set("http_proxy", proxy.url());
    test::LogCapture logs;
    QSignalSpy changes(&proxySignIn(), &StateHolder::changed);

    auto first = profile();
    auto second = profile();
    auto third = m_under->client.send(
        ApiRequest::post("/api/v1/auth/desktop/init").json(Json{{"deviceName", "PC"}}).withoutToken());
    QTRY_VERIFY_WITH_TIMEOUT(proxySignIn().question().has_value(), 10000);
    QCOMPARE(proxySignIn().question()->proxy, proxy.address());
    QVERIFY(!proxySignIn().question()->rejected);
    // They wait, and nothing reached the service.
    QTest::qWait(300);
    QVERIFY(!first.isReady() && !second.isReady() && !third.isReady());
    QCOMPARE(passedOn(proxy).size(), 0);
    QCOMPARE(changes.size(), 1);

    proxySignIn().answer(QStringLiteral("alice"), password);
    QVERIFY(ApiOutcome::of(first).body);
    QVERIFY(ApiOutcome::of(second).body);
    QVERIFY(ApiOutcome::of(third).body);
    QCOMPARE(service().journal(kProfile).size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(passedOn(proxy).size(), 3, 5000);
    for (const auto& request : passedOn(proxy)) QCOMPARE(request.user, QStringLiteral("alice"));

    QCOMPARE(m_under->proxyLogins.saves, 1);
    QVERIFY(m_under->proxyLogins.kept.has_value());
    QCOMPARE(m_under->proxyLogins.kept->proxy, proxy.address());
    QCOMPARE(m_under->proxyLogins.kept->user, QStringLiteral("alice"));
    QCOMPARE(m_under->proxyLogins.kept->password, password);

    // The next run reads the kept login back at the proxy's first 407 and asks nothing.
    const auto kept = m_under->proxyLogins.kept;
    m_under = std::make_unique<test::ClientUnderTest>(service().origin());
    m_under->tokens.accessToken = service().issueAccessToken();
    m_under->proxyLogins.kept = kept;
    auto nextRun = profile();
    QVERIFY(ApiOutcome::of(nextRun).body);
    QVERIFY(!proxySignIn().question());
    QCOMPARE(m_under->proxyLogins.saves, 0);

    QVERIFY(logs.mentions(proxy.address()));
    QVERIFY(!logs.mentions(password));
  }

  // A login the proxy refuses is asked for again, its user name kept for the user to mend the password.
  void aRefusedLoginIsAskedForAgain() {
    const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ForwardProxy proxy({ForwardProxy::Login{QStringLiteral("alice"), password}});
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
    m_variables->set("http_proxy", proxy.url());

    auto call = profile();
    QTRY_VERIFY_WITH_TIMEOUT(proxySignIn().question().has_value(), 10000);
    proxySignIn().answer(QStringLiteral("alice"), QStringLiteral("not the password"));
    QTRY_VERIFY_WITH_TIMEOUT(proxySignIn().question().has_value() && proxySignIn().question()->rejected, 10000);
    QCOMPARE(proxySignIn().question()->user, QStringLiteral("alice"));
    QVERIFY(!call.isReady());

    proxySignIn().answer(QStringLiteral("alice"), password);
    QVERIFY(ApiOutcome::of(call).body);
    QCOMPARE(m_under->proxyLogins.kept->password, password);
  }

  // Declining fails what waits with the proxy's own line; for a minute further refusals fail at once instead of
  // asking again (a poll every few seconds would put the question straight back), then the question comes again.
  void aDeclinedSignInFailsTheWaitingRequestsAndHoldsForAMinute() {
    ForwardProxy proxy({ForwardProxy::Login{QStringLiteral("alice"), QUuid::createUuid().toString()}});
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
    m_variables->set("http_proxy", proxy.url());
    const QString needsSignIn = u"The proxy " % proxy.address() % u" needs a sign-in";

    auto waiting = profile();
    QTRY_VERIFY_WITH_TIMEOUT(proxySignIn().question().has_value(), 10000);
    proxySignIn().decline();
    QCOMPARE(troubleOf(waiting), std::optional(needsSignIn));

    auto soonAfter = profile();
    QCOMPARE(troubleOf(soonAfter), std::optional(needsSignIn));
    QVERIFY(!proxySignIn().question());

    m_under->time.advance(ProxySignIn::kDeclineHolds);
    auto later = profile();
    QTRY_VERIFY_WITH_TIMEOUT(proxySignIn().question().has_value(), 10000);
    proxySignIn().decline();
    QCOMPARE(troubleOf(later), std::optional(needsSignIn));
    QCOMPARE(service().journal(kProfile).size(), 0);
  }

  // A login in the variable itself is used without a question, and no log line carries it.
  void aLoginInTheVariableIsUsedAndNeverLogged() {
    const QString password = u"canary-" % QUuid::createUuid().toString(QUuid::WithoutBraces);
    ForwardProxy proxy({ForwardProxy::Login{QStringLiteral("alice"), password}});
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
    m_variables->set("http_proxy", u"http://alice:" % password % u'@' % proxy.address());
    test::LogCapture logs;

    auto call = profile();
    QVERIFY(ApiOutcome::of(call).body);
    QVERIFY(!proxySignIn().question());
    QTRY_COMPARE_WITH_TIMEOUT(passedOn(proxy).size(), 1, 5000);
    QCOMPARE(passedOn(proxy).constFirst().user, QStringLiteral("alice"));
    QVERIFY(!logs.mentions(password));
  }

  // A token refresh, which goes around the client's hooks, waits for the proxy's login as any request does: failing
  // it would end the user's sign-in.
  void aTokenRefreshWaitsForTheProxysLogin() {
    const QString password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ForwardProxy proxy({ForwardProxy::Login{QStringLiteral("alice"), password}});
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
    m_variables->set("http_proxy", proxy.url());
    m_under->tokens.accessToken = service().issueAccessToken(-60);
    m_under->tokens.expiryText = "2020-01-01T00:00:00.000";
    m_under->tokens.refreshToken = service().issueRefreshToken();
    const QString expired = m_under->tokens.accessToken;

    auto call = profile();
    QTRY_VERIFY_WITH_TIMEOUT(proxySignIn().question().has_value(), 10000);
    proxySignIn().answer(QStringLiteral("alice"), password);
    QVERIFY(ApiOutcome::of(call).body);
    QVERIFY(m_under->tokens.accessToken != expired);
    QCOMPARE(service().journal(QStringLiteral("/api/v1/auth/tokens/refresh")).size(), 1);
  }

  // When nothing answers, the proxy is named only when it is the proxy that cannot be reached: a service down behind
  // a working proxy is the service's line, over plain http and through a tunnel alike.
  void whichHopFailedIsTold_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("proxyDown");
    QTest::newRow("http, the proxy down") << "http" << true;
    QTest::newRow("https, the proxy down") << "https" << true;
    QTest::newRow("https, the service down behind the proxy") << "https" << false;
  }

  void whichHopFailedIsTold() {
    QFETCH(QString, scheme);
    QFETCH(bool, proxyDown);
    std::optional<test::AbsentProxy> absent;
    std::optional<ForwardProxy> running;
    if (proxyDown) {
      absent.emplace();
    } else {
      running.emplace();
      QVERIFY2(running->isRunning(), qPrintable(running->errorString()));
      m_variables->set("https_proxy", running->url());
    }
    // A service on a port where nothing listens.
    const QString origin = scheme % u"://localhost:" % QString::number(test::LocalServer::freeLoopbackPort());
    m_under = std::make_unique<test::ClientUnderTest>(origin);
    test::RetriesOnVirtualTime retries(m_under->time);

    auto call = profile();
    const std::optional<QString> trouble = troubleOf(call);
    if (proxyDown) {
      QCOMPARE(trouble, std::optional(u"The proxy " % absent->address() % u" can't be reached"));
    } else {
      QCOMPARE(trouble, std::optional<QString>());
      QTRY_VERIFY_WITH_TIMEOUT(!running->accessLog().isEmpty(), 5000);
      QCOMPARE(running->accessLog().constFirst().method, QStringLiteral("CONNECT"));
    }
  }

  // A proxy that does not answer fails the call (after the client's retries) as no answer, and names the proxy.
  void aProxyOutOfReachIsNamed() {
    test::AbsentProxy proxy;
    test::RetriesOnVirtualTime retries(m_under->time);

    auto call = profile();
    try {
      test::awaitTask(call);
      QFAIL("the call went through a proxy that is not there");
    } catch (const ApiError& error) {
      QCOMPARE(error.text(), QStringLiteral("An  Error Occurred"));
      QVERIFY(error.unanswered().has_value());
      QCOMPARE(error.unanswered()->proxy, std::optional(proxy.address()));
      QCOMPARE(ProxyTrouble::of(StepFailure(std::current_exception(), QString(), QString())),
               std::optional(u"The proxy " % proxy.address() % u" can't be reached"));
    }
    QCOMPARE(service().journal(kProfile).size(), 0);
  }
};

QTEST_GUILESS_MAIN(TestProxyRequests)
#include "test_proxy_requests.moc"
