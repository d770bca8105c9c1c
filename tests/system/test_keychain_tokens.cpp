#include "ends_with_the_test.h"
#include "isolated_environment.h"
#include "session_bus_daemon.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kToken = QStringLiteral("access-token-kept-under-the-login");

// A D-Bus session bus of the test's own, with a real Secret Service (gnome-keyring-daemon, its login keyring
// unlocked with an empty password) only while the test has it up. The bus starts nothing by itself: a keychain is
// there when, and only when, the test starts one.
//
//   SecretServiceSession desktop;
//   desktop.startKeychain();
//   desktop.probe({"sign-in", token});      // the program's token store, over the session's data folder
//   desktop.keychainHoldsKey();             // what `secret-tool lookup` finds
class SecretServiceSession {
 public:
  SecretServiceSession() = default;

  ~SecretServiceSession() {
    // A keychain still starting is let finish, so that it finds its bus and goes with it.
    if (m_keychainStarter) m_keychainStarter->waitForFinished(15000);
    stopBus();
  }

  QString dataFolder() const { return m_root.filePath(QStringLiteral("data")); }
  bool keyFileExists() const { return QFileInfo::exists(dataFolder() + QStringLiteral("/vantrel_token.key")); }

  // A session bus without a keychain on it.
  bool startBus() {
    m_bus = std::make_unique<QProcess>();
    const QString address = vantrel::test::startSessionBusDaemon(*m_bus, m_root.path(), u"unix:dir=" + runtimeDir());
    if (address.isEmpty()) return false;
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return true;
  }

  // The bus goes, and the keychain daemon with it; what the keychain holds stays on disk.
  void stopBus() {
    if (!m_bus) return;
    vantrel::test::endProgram(*m_bus);
    m_bus.reset();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_noBus);
  }

  // The Secret Service on the bus, its login keyring unlocked (or, with `locked`, left locked), started after
  // `delaySeconds` while the test goes on.
  void startKeychainAfter(double delaySeconds, bool locked = false) {
    m_keychainStarter = std::make_unique<QProcess>();
    m_keychainStarter->setProcessEnvironment(m_environment);
    m_keychainStarter->start(
        QStringLiteral("sh"),
        {QStringLiteral("-c"),
         QStringLiteral("sleep %1; exec gnome-keyring-daemon %2 --replace --daemonize --components=secrets")
             .arg(delaySeconds)
             .arg(locked ? QString() : QStringLiteral("--unlock"))});
    // The login keyring's password, handed over now: the test may block in a wait of its own meanwhile.
    m_keychainStarter->waitForStarted(5000);
    m_keychainStarter->write("login");
    m_keychainStarter->waitForBytesWritten(5000);
    m_keychainStarter->closeWriteChannel();
  }

  // The Secret Service, up and answering.
  bool startKeychain(bool locked = false) {
    startKeychainAfter(0, locked);
    if (!m_keychainStarter->waitForFinished(15000)) return false;
    return QTest::qWaitFor([&] { return keychainIsUp(); }, 10000);
  }

  // Whether any session bus answers: one of the test's own, or one the test never meant to reach.
  bool busAnswers() const {
    QProcess ask;
    ask.setProcessEnvironment(m_environment);
    ask.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.DBus"),
                                            QStringLiteral("--print-reply"), QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus.GetId")});
    return ask.waitForFinished(5000) && ask.exitStatus() == QProcess::NormalExit && ask.exitCode() == 0;
  }

  bool keychainIsUp() const {
    QProcess ask;
    ask.setProcessEnvironment(m_environment);
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--dest=org.freedesktop.DBus"),
               QStringLiteral("--print-reply"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
    ask.waitForFinished(5000);
    return ask.readAllStandardOutput().contains("boolean true");
  }

  // What `secret-tool lookup` finds for the data folder: the key, as the keychain holds it.
  QByteArray keychainEntry() const {
    QProcess lookup;
    lookup.setProcessEnvironment(m_environment);
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Vantrel Desktop"),
                  QStringLiteral("user"), dataFolder()});
    lookup.waitForFinished(10000);
    return lookup.readAllStandardOutput();
  }

  // A sign-in of an earlier login, its key in the keychain; then a new login's bus, with no keychain on it yet.
  bool signedInEarlier(const QString& token) {
    if (!startBus() || !startKeychain() || probe({QStringLiteral("sign-in"), token}) != u"signed in") return false;
    stopBus();
    return startBus();
  }

  // One run of the program's token store; its output's first line.
  QString probe(const QStringList& arguments) const {
    QProcess probe;
    probe.setProcessEnvironment(m_environment);
    probe.start(QStringLiteral(TOKEN_PROBE_PATH), QStringList{dataFolder()} + arguments);
    if (!probe.waitForFinished(30000)) return QStringLiteral("(still running)");
    const QString error = QString::fromUtf8(probe.readAllStandardError()).trimmed();
    if (probe.exitCode() != 0) return u"(failed: " + error + u')';
    return QString::fromUtf8(probe.readAllStandardOutput()).section(u'\n', 0, 0);
  }

 private:
  QString runtimeDir() const { return m_environment.value(QStringLiteral("XDG_RUNTIME_DIR")); }

  QTemporaryDir m_root;
  QProcessEnvironment m_environment = vantrel::test::isolatedEnvironment(m_root.filePath(QStringLiteral("home")));
  // No bus at all, as on a desktop that runs none.
  const QString m_noBus = m_environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  std::unique_ptr<QProcess> m_bus;
  std::unique_ptr<QProcess> m_keychainStarter;
};

}  // namespace

class TestKeychainTokens : public QObject {
  Q_OBJECT

 private slots:
  void aSignInKeepsItsKeyInTheKeychain() {
    SecretServiceSession desktop;
    QVERIFY(desktop.startBus());
    QVERIFY(desktop.startKeychain());

    QCOMPARE(desktop.probe({"sign-in", kToken}), QStringLiteral("signed in"));
    QVERIFY(!desktop.keychainEntry().isEmpty());
    QVERIFY(!desktop.keyFileExists());
    QCOMPARE(desktop.probe({"read"}), u"reached " + kToken);

    QCOMPARE(desktop.probe({"sign-out"}), QStringLiteral("signed out"));
    QVERIFY(desktop.keychainEntry().isEmpty());
    QVERIFY(!desktop.keyFileExists());
  }

  void aKeyFileMovesIntoTheKeychainOnceOneAnswers() {
    SecretServiceSession desktop;
    QVERIFY(desktop.startBus());
    QCOMPARE(desktop.probe({"sign-in", kToken}), QStringLiteral("signed in"));
    QVERIFY(desktop.keyFileExists());

    QVERIFY(desktop.startKeychain());
    QCOMPARE(desktop.probe({"read"}), u"reached " + kToken);
    QVERIFY(!desktop.keyFileExists());
    QVERIFY(!desktop.keychainEntry().isEmpty());
    QCOMPARE(desktop.probe({"read"}), u"reached " + kToken);
  }

  // A keychain daemon that comes up a moment after the program (as at login) is waited for: the stored sign-in
  // opens, and no key file is made meanwhile.
  void aKeychainThatStartsLateIsWaitedFor() {
    SecretServiceSession desktop;
    QVERIFY(desktop.signedInEarlier(kToken));
    QVERIFY(!desktop.keychainIsUp());
    desktop.startKeychainAfter(0.7);
    QCOMPARE(desktop.probe({"read"}), u"reached " + kToken);
    QVERIFY(!desktop.keyFileExists());
  }

  // A locked keychain reads as if it held nothing; it is told apart from one that holds nothing, so the stored
  // sign-in is kept until the keychain is open again.
  void aLockedKeychainKeepsTheSignIn() {
    SecretServiceSession desktop;
    QVERIFY(desktop.signedInEarlier(kToken));
    QVERIFY(desktop.startKeychain(true));
    QCOMPARE(desktop.probe({"read"}), QStringLiteral("out of reach"));
    QVERIFY(!desktop.keyFileExists());
    desktop.stopBus();

    QVERIFY(desktop.startBus());
    QVERIFY(desktop.startKeychain());
    QCOMPARE(desktop.probe({"read"}), u"reached " + kToken);
  }

  // With no keychain at all (no session bus) the key file holds the key, and the token reads back.
  void withoutAKeychainTheKeyFileServes() {
    SecretServiceSession desktop;
    QVERIFY2(!desktop.busAnswers(), "a session bus answers where the test runs none");
    QCOMPARE(desktop.probe({"sign-in", kToken}), QStringLiteral("signed in"));
    QVERIFY(desktop.keyFileExists());
    QCOMPARE(desktop.probe({"read"}), u"reached " + kToken);
    QCOMPARE(desktop.probe({"sign-out"}), QStringLiteral("signed out"));
    QVERIFY(!desktop.keyFileExists());
  }
};

QTEST_GUILESS_MAIN(TestKeychainTokens)
#include "test_keychain_tokens.moc"
