#include "api/api_client.h"
#include "api_outcome.h"
#include "client_under_test.h"
#include "forward_proxy.h"
#include "log_capture.h"
#include "shared_dev_service.h"
#include "tls_front.h"

#include <QTest>

#include <memory>

using namespace vantrel;
using test::ApiOutcome;
using test::DevServiceSuite;
using test::ForwardProxy;
using test::TlsFront;

namespace {

const QString kProfile = QStringLiteral("/api/v1/users/me");

}  // namespace

// The service's certificate is checked against the system's store of roots, and nothing else: a company's own root
// installed there is trusted, one that is not is refused, directly and through a proxy's tunnel alike. The test runs
// with a store of its own in place of the system's (tests/support/with_private_trust_store).
class TestServiceTls : public DevServiceSuite {
  Q_OBJECT

 private:
  std::unique_ptr<TlsFront> m_front;
  // Another company's root, trusted from the start: see TlsFront on the store's first use.
  std::unique_ptr<TlsFront> m_stranger;

  void initTest() override {
    m_front = std::make_unique<TlsFront>(TlsFront::Options{service().origin()});
    QVERIFY2(m_front->isRunning(), qPrintable(m_front->errorString()));
    QVERIFY(TlsFront::distrustAll());
    QVERIFY(TlsFront::trustRoot(m_stranger->rootCertificatePath()));
  }
  void cleanupTest() override {
    qunsetenv("https_proxy");
    m_front.reset();
  }

 private slots:
  void initTestCase() {
    m_stranger = std::make_unique<TlsFront>(TlsFront::Options{QStringLiteral("http://127.0.0.1:9")});
    QVERIFY2(m_stranger->isRunning(), qPrintable(m_stranger->errorString()));
    QVERIFY2(TlsFront::trustRoot(m_stranger->rootCertificatePath()), "the test runs without its own trust store");
  }
  void cleanupTestCase() { m_stranger.reset(); }

  void onlyARootTheSystemTrustsIsTrusted_data() {
    QTest::addColumn<bool>("rootInstalled");
    QTest::addColumn<bool>("throughProxy");
    QTest::newRow("root not installed") << false << false;
    QTest::newRow("root installed") << true << false;
    QTest::newRow("root not installed, through a proxy") << false << true;
    QTest::newRow("root installed, through a proxy") << true << true;
  }

  void onlyARootTheSystemTrustsIsTrusted() {
    QFETCH(bool, rootInstalled);
    QFETCH(bool, throughProxy);
    if (rootInstalled) QVERIFY(TlsFront::trustRoot(m_front->rootCertificatePath()));
    std::unique_ptr<ForwardProxy> proxy;
    if (throughProxy) {
      proxy = std::make_unique<ForwardProxy>();
      QVERIFY2(proxy->isRunning(), qPrintable(proxy->errorString()));
      qputenv("https_proxy", proxy->url().toUtf8());
    }
    test::LogCapture logs;
    {
      test::ClientUnderTest under(m_front->origin());
      under.tokens.accessToken = service().issueAccessToken();
      auto call = under.client.send(ApiRequest::get(kProfile));
      const ApiOutcome outcome = ApiOutcome::of(call);
      QCOMPARE(outcome.body.has_value(), rootInstalled);
      if (!rootInstalled) {
        QCOMPARE(outcome.errorText, QStringLiteral("An  Error Occurred"));
        QVERIFY(logs.mentions(QStringLiteral("SSL handshake failed")));
      }
    }
    QCOMPARE(service().journal(kProfile).size(), rootInstalled ? 1 : 0);
    if (throughProxy) {
      // The tunnel is logged once its connection has closed, with the client above.
      const QString tunnel = u"localhost:" % QString::number(m_front->port());
      QTRY_VERIFY_WITH_TIMEOUT(!proxy->accessLog().isEmpty(), 5000);
      for (const auto& request : proxy->accessLog()) {
        QCOMPARE(request.method, QStringLiteral("CONNECT"));
        QCOMPARE(request.url, tunnel);
      }
    }
  }
};

QTEST_GUILESS_MAIN(TestServiceTls)
#include "test_service_tls.moc"
