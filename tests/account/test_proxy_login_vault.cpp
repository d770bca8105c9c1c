#include "account/proxy_login_vault.h"
#include "account/secret_box_token_protector.h"
#include "account/user_local_storage.h"
#include "api/proxy_sign_in.h"
#include "await_task.h"
#include "fixed_app_paths.h"
#include "shell/storage_service.h"
#include "virtual_time.h"

#include <QAuthenticator>
#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace vantrel;
using test::awaitTask;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QByteArray folderBytes(const QString& folder) {
  QByteArray all;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::ReadOnly)) all += file.readAll();
  }
  return all;
}

// One run of the app's keeping of the proxy login over a support folder, with the key in the key file.
struct Run {
  explicit Run(const QString& folder) : paths(folder) { awaitTask(storage.init()); }
  test::FixedAppPaths paths;
  test::VirtualTime time;
  StorageService storage{paths};
  SecretBoxTokenProtector protector{paths};
  ProxyLoginVault vault{storage, protector};
  ProxySignIn proxySignIn{vault, time};
  UserLocalStorage tokens{storage, protector, time, {}, {}, &proxySignIn};
};

const QNetworkProxy kProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.corp.example"), 3128);

}  // namespace

class TestProxyLoginVault : public QObject {
  Q_OBJECT

 private slots:
  // The login is sealed at rest with the tokens' key, comes back in the next run, and goes with a sign-out: from the
  // file, and from what the running app gives the proxy.
  void theLoginIsSealedKeptAndGoesWithTheSession() {
    QTemporaryDir dir;
    const QString password = u"canary-" % QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
      Run run(dir.path());
      awaitTask(run.vault.save({ProxySignIn::nameOf(kProxy), QStringLiteral("j.doe"), password}));
    }
    const QByteArray onDisk = folderBytes(dir.path());
    QVERIFY(onDisk.contains("proxy_login"));
    QVERIFY(!onDisk.contains(password.toUtf8()));
    QVERIFY(!onDisk.contains(password.toUtf8().toBase64()));
    QVERIFY(!onDisk.contains("j.doe"));

    Run next(dir.path());
    const auto kept = awaitTask(next.vault.load());
    QVERIFY(kept.has_value());
    QCOMPARE(kept->proxy, QStringLiteral("proxy.corp.example:3128"));
    QCOMPARE(kept->user, QStringLiteral("j.doe"));
    QCOMPARE(kept->password, password);

    // The running app holds it once the proxy's first refusal read it back.
    QVERIFY(awaitTask(next.proxySignIn.waitForLogin(ProxySignIn::nameOf(kProxy), next.proxySignIn.loginsGiven())));
    QAuthenticator given;
    next.proxySignIn.fill(kProxy, &given);
    QCOMPARE(given.password(), password);

    awaitTask(next.tokens.clearAuthSession());
    QAuthenticator afterSignOut;
    next.proxySignIn.fill(kProxy, &afterSignOut);
    QVERIFY(afterSignOut.user().isEmpty() && afterSignOut.password().isEmpty());
    QVERIFY(!next.storage.containsKey(ProxyLoginVault::kKey));
    QVERIFY(!awaitTask(next.vault.load()));
  }

  // Another proxy is not given this proxy's login.
  void theLoginGoesOnlyToItsProxy() {
    QTemporaryDir dir;
    Run run(dir.path());
    auto waiting = run.proxySignIn.waitForLogin(ProxySignIn::nameOf(kProxy), 0);
    QTRY_VERIFY_WITH_TIMEOUT(run.proxySignIn.question().has_value(), 5000);
    run.proxySignIn.answer(QStringLiteral("j.doe"), QStringLiteral("secret"));
    QVERIFY(awaitTask(waiting));

    QAuthenticator other;
    run.proxySignIn.fill(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("elsewhere.example"), 3128), &other);
    QVERIFY(other.user().isEmpty() && other.password().isEmpty());
    QAuthenticator samePort;
    run.proxySignIn.fill(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("proxy.corp.example"), 8080),
                         &samePort);
    QVERIFY(samePort.password().isEmpty());
  }

  // What is stored under the key and is not a sealed login of ours reads as none, never as a login or a crash.
  void aStoredValueThatIsNotOursReadsAsNone_data() {
    QTest::addColumn<std::optional<QString>>("sealedText");
    QTest::addColumn<QString>("storedText");
    QTest::newRow("in the clear") << std::optional<QString>()
                                  << QStringLiteral(R"({"proxy":"p:1","user":"u","password":"x"})");
    QTest::newRow("too long") << std::optional<QString>() << QString(20000, u'a');
    QTest::newRow("sealed, not JSON") << std::optional(QStringLiteral("not json")) << QString();
    QTest::newRow("sealed, no password") << std::optional(QStringLiteral(R"({"proxy":"p:1","user":"u"})")) << QString();
    QTest::newRow("sealed, a number for user")
        << std::optional(QStringLiteral(R"({"proxy":"p:1","user":7,"password":"x"})")) << QString();
    QTest::newRow("sealed, empty user") << std::optional(QStringLiteral(R"({"proxy":"p:1","user":"","password":"x"})"))
                                        << QString();
    QTest::newRow("sealed, deep") << std::optional(QString(QString(200, u'[') + QString(200, u']'))) << QString();
  }

  void aStoredValueThatIsNotOursReadsAsNone() {
    QFETCH(std::optional<QString>, sealedText);
    QFETCH(QString, storedText);
    QTemporaryDir dir;
    Run run(dir.path());
    const QString stored = sealedText ? awaitTask(run.protector.protect(*sealedText)) : storedText;
    QVERIFY(awaitTask(run.storage.setString(ProxyLoginVault::kKey, stored)));
    QVERIFY(!awaitTask(run.vault.load()));
  }
};

QTEST_GUILESS_MAIN(TestProxyLoginVault)
#include "test_proxy_login_vault.moc"
