#include "dev_service.h"
#include "forward_proxy.h"
#include "tls_front.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using vantrel::test::DevService;
using vantrel::test::ForwardProxy;
using vantrel::test::TlsFront;

namespace {

constexpr int kAnswerTimeoutMs = 15000;
constexpr int kLogTimeoutMs = 5000;
const QString kUser = QStringLiteral("alice");

struct Fetched {
  QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
  int status = 0;
};

QString randomPassword() {
  return QString::number(QRandomGenerator::system()->generate64(), 36) +
         QString::number(QRandomGenerator::system()->generate64(), 36);
}

}  // namespace

// The proxy and the HTTPS front that the tests of the app's network paths stand on, driven by a bare Qt client.
class TestNetworkRigs : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<DevService> m_service;
  std::unique_ptr<TlsFront> m_front;
  // A front whose root is trusted from the start: Qt looks roots up at each handshake only when the store held one
  // at its first TLS use, and the test needs the store to change under it.
  std::unique_ptr<TlsFront> m_stranger;
  QByteArray m_token;

  // One GET of the demo user's profile with a new manager, so that no connection (and no TLS state) of an earlier
  // case is used again; the manager's connections are closed when this returns, which ends a tunnel.
  Fetched fetch(const QString& origin, const QNetworkProxy& proxy = QNetworkProxy(QNetworkProxy::NoProxy)) {
    QNetworkAccessManager manager;
    manager.setProxy(proxy);
    QNetworkRequest request(QUrl(origin + QStringLiteral("/api/v1/users/me")));
    request.setRawHeader("Authorization", "Bearer " + m_token);
    request.setTransferTimeout(kAnswerTimeoutMs);
    const std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kAnswerTimeoutMs + 1000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (!reply->isFinished()) return {};
    return {reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()};
  }

  static QNetworkProxy proxyOf(const ForwardProxy& proxy, const QString& user = {}, const QString& password = {}) {
    return QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port(), user, password);
  }

 private slots:
  void initTestCase() {
    m_service = std::make_unique<DevService>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    m_token = m_service->issueAccessToken().toLatin1();
    QVERIFY(!m_token.isEmpty());
    m_front = std::make_unique<TlsFront>(TlsFront::Options{.origin = m_service->origin()});
    QVERIFY2(m_front->isRunning(), qPrintable(m_front->errorString()));
    m_stranger = std::make_unique<TlsFront>(TlsFront::Options{.origin = m_service->origin()});
    QVERIFY2(m_stranger->isRunning(), qPrintable(m_stranger->errorString()));
    QVERIFY(TlsFront::distrustAll());
    QVERIFY(TlsFront::trustRoot(m_stranger->rootCertificatePath()));
  }

  void cleanupTestCase() {
    m_stranger.reset();
    m_front.reset();
    m_service.reset();
  }

  void theProxyLogsEachRequestWithItsLogin_data() {
    QTest::addColumn<bool>("withLogin");
    QTest::addColumn<QString>("givenUser");
    QTest::addColumn<bool>("rightPassword");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("loggedStatus");
    QTest::addColumn<QString>("loggedUser");
    QTest::newRow("open proxy") << false << QString() << false << QNetworkReply::NoError << 200 << QString();
    QTest::newRow("login, none given") << true << QString() << false << QNetworkReply::ProxyAuthenticationRequiredError
                                       << 407 << QString();
    QTest::newRow("login, wrong password")
        << true << kUser << false << QNetworkReply::ProxyAuthenticationRequiredError << 407 << kUser;
    QTest::newRow("login, right password") << true << kUser << true << QNetworkReply::NoError << 200 << kUser;
  }

  void theProxyLogsEachRequestWithItsLogin() {
    QFETCH(bool, withLogin);
    QFETCH(QString, givenUser);
    QFETCH(bool, rightPassword);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, loggedStatus);
    QFETCH(QString, loggedUser);
    const QString password = randomPassword();
    ForwardProxy::Options options;
    if (withLogin) options.login = ForwardProxy::Login{kUser, password};
    ForwardProxy proxy(options);
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));
    QCOMPARE(proxy.url(), QStringLiteral("http://") + proxy.address());
    QVERIFY(proxy.accessLog().isEmpty());  // the readiness probe's connection is not a test's request

    const QString givenPassword = givenUser.isEmpty() ? QString() : rightPassword ? password : randomPassword();
    const Fetched fetched = fetch(m_service->origin(), proxyOf(proxy, givenUser, givenPassword));

    QCOMPARE(fetched.error, error);
    const QString url = m_service->origin() + QStringLiteral("/api/v1/users/me");
    QTRY_VERIFY_WITH_TIMEOUT(!proxy.accessLog().isEmpty() && proxy.accessLog().last().status == loggedStatus,
                             kLogTimeoutMs);
    const QList<ForwardProxy::Request> log = proxy.accessLog();
    for (const ForwardProxy::Request& line : log) {
      QCOMPARE(line.method, QStringLiteral("GET"));
      QCOMPARE(line.url, url);
    }
    QCOMPARE(log.last().user, loggedUser);
    // Through a login Qt asks first without it, as it does not know the proxy wants one.
    if (withLogin) QCOMPARE(log.first().status, 407);
  }

  void theProxyTunnelsToTheTlsFront() {
    QVERIFY(TlsFront::trustRoot(m_front->rootCertificatePath()));
    const QString password = randomPassword();
    ForwardProxy proxy({.login = ForwardProxy::Login{kUser, password}});
    QVERIFY2(proxy.isRunning(), qPrintable(proxy.errorString()));

    const Fetched fetched = fetch(m_front->origin(), proxyOf(proxy, kUser, password));

    QCOMPARE(fetched.error, QNetworkReply::NoError);
    QCOMPARE(fetched.status, 200);
    const QString target = QStringLiteral("localhost:%1").arg(m_front->port());
    QTRY_VERIFY_WITH_TIMEOUT(!proxy.accessLog().isEmpty() && proxy.accessLog().last().status == 200, kLogTimeoutMs);
    const ForwardProxy::Request tunnel = proxy.accessLog().last();
    QCOMPARE(tunnel.method, QStringLiteral("CONNECT"));
    QCOMPARE(tunnel.url, target);
    QCOMPARE(tunnel.user, kUser);
  }

  void theRootIsTheFrontsOwn() {
    const QList<QSslCertificate> roots = QSslCertificate::fromPath(m_front->rootCertificatePath());
    QCOMPARE(roots.size(), 1);
    const QSslCertificate& root = roots.first();
    QVERIFY(root.isSelfSigned());
    QVERIFY(root.subjectInfo(QSslCertificate::CommonName).value(0).startsWith(QStringLiteral("Vantrel Test Root ")));
    QVERIFY(
        root.subjectInfo(QSslCertificate::CommonName) !=
        QSslCertificate::fromPath(m_stranger->rootCertificatePath()).value(0).subjectInfo(QSslCertificate::CommonName));
    QVERIFY(root.expiryDate() <= QDateTime::currentDateTimeUtc().addDays(2));
  }

  // The rows run in order and each sets the whole store: one that trusts less after one that trusted more shows
  // whether a new manager still trusts what the store no longer holds.
  void aFrontIsTrustedWhileItsRootIsInTheStore_data() {
    QTest::addColumn<bool>("trustItsRoot");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::newRow("another root") << false << QStringLiteral("localhost") << QNetworkReply::SslHandshakeFailedError;
    QTest::newRow("its root") << true << QStringLiteral("localhost") << QNetworkReply::NoError;
    QTest::newRow("its root, by address") << true << QStringLiteral("127.0.0.1") << QNetworkReply::NoError;
    QTest::newRow("its root taken out") << false << QStringLiteral("localhost")
                                        << QNetworkReply::SslHandshakeFailedError;
  }

  void aFrontIsTrustedWhileItsRootIsInTheStore() {
    QFETCH(bool, trustItsRoot);
    QFETCH(QString, host);
    QFETCH(QNetworkReply::NetworkError, error);
    QVERIFY(TlsFront::distrustAll());
    QVERIFY(TlsFront::trustRoot(m_stranger->rootCertificatePath()));
    if (trustItsRoot) QVERIFY(TlsFront::trustRoot(m_front->rootCertificatePath()));

    const Fetched front = fetch(QStringLiteral("https://%1:%2").arg(host).arg(m_front->port()));
    const Fetched stranger = fetch(m_stranger->origin());

    QCOMPARE(front.error, error);
    if (error == QNetworkReply::NoError) QCOMPARE(front.status, 200);
    QCOMPARE(stranger.error, QNetworkReply::NoError);
  }

  void trustingTheSameRootTwiceKeepsOneCopy() {
    QVERIFY(TlsFront::distrustAll());
    QVERIFY(TlsFront::trustRoot(m_front->rootCertificatePath()));
    QVERIFY(TlsFront::trustRoot(m_front->rootCertificatePath()));
    QCOMPARE(QDir(QStringLiteral("/etc/ssl/certs")).entryList(QDir::Files).size(), 1);
    QTemporaryFile notACertificate;
    QVERIFY(notACertificate.open());
    notACertificate.write("-----BEGIN CERTIFICATE-----\nnonsense\n-----END CERTIFICATE-----\n");
    notACertificate.close();
    QVERIFY(!TlsFront::trustRoot(notACertificate.fileName()));
    QVERIFY(TlsFront::trustRoot(m_stranger->rootCertificatePath()));
  }

  void theFrontTakesOnlyAPlainOrigin_data() {
    QTest::addColumn<QString>("origin");
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:8787");
    QTest::newRow("no port") << QStringLiteral("http://127.0.0.1");
    QTest::newRow("a path") << QStringLiteral("http://127.0.0.1:8787/api");
    QTest::newRow("a query") << QStringLiteral("http://127.0.0.1:8787?a=b");
    QTest::newRow("a login") << QStringLiteral("http://user:secret@127.0.0.1:8787");
    QTest::newRow("configuration in it") << QStringLiteral("http://127.0.0.1:8787;\n}\nserver {");
    QTest::newRow("empty") << QString();
  }

  void theFrontTakesOnlyAPlainOrigin() {
    QFETCH(QString, origin);
    TlsFront front({.origin = origin});
    QVERIFY(!front.isRunning());
    QVERIFY(front.errorString().contains(QStringLiteral("not an origin")));
  }
};

QTEST_GUILESS_MAIN(TestNetworkRigs)
#include "test_network_rigs.moc"
