#include "log_capture.h"
#include "logind_sleep.h"
#include "mock_logind.h"
#include "private_bus.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
constexpr int kWait = 10000;

}  // namespace

// The sleep port against python-dbusmock's logind on a bus of the test's own, which the port takes for the system
// bus: the delay lock taken, let go and taken again, PrepareForSleep from logind alone, and a logind it cannot use.
class TestLogindSleep : public QObject {
  Q_OBJECT

  std::optional<PrivateBus> m_bus;
  std::optional<MockLogind> m_logind;

  QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(m_bus->address(), name); }

  // logind as dbusmock plays it: its template, or (`template` empty) a bare object with no method yet.
  bool startLogind(const QString& templateName) { return m_logind.emplace(m_bus->address(), templateName).isRunning(); }

  // The port asks for its lock after it subscribed to PrepareForSleep, on the same connection: once logind lists the
  // lock, the bus has the subscription too, and a signal sent now reaches the port. (The signal comes over logind's
  // own connection, which keeps no order with the port's.)
  bool followsLogind() {
    return QTest::qWaitFor([this] { return m_logind->inhibitors() == QStringList{"Vantrel:sleep:delay"}; }, kWait);
  }

 private slots:
  void init() { QVERIFY2(m_bus.emplace().isRunning(), "the test's bus did not start"); }
  void cleanup() {
    m_logind.reset();
    m_bus.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    QDBusConnection::disconnectFromBus(QStringLiteral("spoofer"));
  }

  void theLockIsHeldUntilReadyAndTakenAgainOnWaking() {
    QVERIFY(startLogind(QStringLiteral("logind")));
    LogindSleep sleep(connect(QStringLiteral("app")));
    QSignalSpy aboutToSleep(&sleep, &SystemSleep::aboutToSleep);
    QSignalSpy woke(&sleep, &SystemSleep::woke);
    const QStringList held{QStringLiteral("Vantrel:sleep:delay")};
    QTRY_COMPARE_WITH_TIMEOUT(m_logind->inhibitors(), held, kWait);

    QVERIFY(m_logind->emitPrepareForSleep(true));
    QTRY_COMPARE_WITH_TIMEOUT(aboutToSleep.count(), 1, kWait);
    QCOMPARE(m_logind->inhibitors(), held);  // logind waits for the app
    sleep.ready();
    QTRY_COMPARE_WITH_TIMEOUT(m_logind->inhibitors(), QStringList(), kWait);

    QVERIFY(m_logind->emitPrepareForSleep(false));
    QTRY_COMPARE_WITH_TIMEOUT(woke.count(), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_logind->inhibitors(), held, kWait);
    QCOMPARE(aboutToSleep.count(), 1);

    // A ready that comes only after the wake leaves the lock for the next sleep alone.
    sleep.ready();
    QTest::qWait(300);
    QCOMPARE(m_logind->inhibitors(), held);
  }

  void aPrepareForSleepFromAnotherPeerIsIgnored() {
    QVERIFY(startLogind(QStringLiteral("logind")));
    LogindSleep sleep(connect(QStringLiteral("app")));
    QSignalSpy aboutToSleep(&sleep, &SystemSleep::aboutToSleep);
    QSignalSpy woke(&sleep, &SystemSleep::woke);
    QVERIFY(followsLogind());
    QDBusConnection spoofer = connect(QStringLiteral("spoofer"));
    QDBusMessage fake = QDBusMessage::createSignal(kPath, kManager, QStringLiteral("PrepareForSleep"));
    fake << true;
    QVERIFY(spoofer.send(fake));
    // A round trip on the same connection: the bus has passed the fake on before logind's own signal follows.
    QVERIFY(spoofer.interface()->isServiceRegistered(kLogind));
    QVERIFY(m_logind->emitPrepareForSleep(false));
    QTRY_COMPARE_WITH_TIMEOUT(woke.count(), 1, kWait);
    QCOMPARE(aboutToSleep.count(), 0);
  }

  void aLogindItCannotUseLeavesTheSleepUnheld_data() {
    QTest::addColumn<QString>("logind");
    QTest::addColumn<QString>("line");
    QTest::newRow("no system bus") << QStringLiteral("no bus") << QStringLiteral("no system bus");
    QTest::newRow("no logind") << QString() << QStringLiteral("no sleep delay from logind");
    QTest::newRow("Inhibit refused") << QStringLiteral("bare") << QStringLiteral("no sleep delay from logind");
    QTest::newRow("Inhibit answers a string") << QStringLiteral("string") << QStringLiteral("logind's answer");
  }
  void aLogindItCannotUseLeavesTheSleepUnheld() {
    QFETCH(QString, logind);
    QFETCH(QString, line);
    if (logind == u"bare" || logind == u"string") QVERIFY(startLogind(QString()));
    if (logind == u"string") {
      const QDBusMessage added =
          m_logind->callMock(QStringLiteral("AddMethod"), {kManager, QStringLiteral("Inhibit"), QStringLiteral("ssss"),
                                                           QStringLiteral("s"), QStringLiteral("ret = 'no lock'")});
      QCOMPARE(added.type(), QDBusMessage::ReplyMessage);
    }
    LogCapture logs;
    // A socket path in a folder of its own, where no bus listens.
    const QTemporaryDir nowhere;
    const QDBusConnection bus =
        logind == u"no bus" ? QDBusConnection::connectToBus(u"unix:path=" + nowhere.filePath(QStringLiteral("bus")),
                                                            QStringLiteral("app"))
                            : connect(QStringLiteral("app"));
    LogindSleep sleep(bus);
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains(line), kWait);
    sleep.ready();  // nothing held, nothing to let go
    if (logind == u"bare" || logind == u"string") {
      // logind's announcement still pauses the session; only the delay is missing.
      QSignalSpy aboutToSleep(&sleep, &SystemSleep::aboutToSleep);
      QVERIFY(m_logind->emitPrepareForSleep(true));
      QTRY_COMPARE_WITH_TIMEOUT(aboutToSleep.count(), 1, kWait);
    }
  }

  void aPrepareForSleepOfAnotherShapeIsIgnored() {
    QVERIFY(startLogind(QStringLiteral("logind")));
    LogCapture logs;
    LogindSleep sleep(connect(QStringLiteral("app")));
    QSignalSpy aboutToSleep(&sleep, &SystemSleep::aboutToSleep);
    QVERIFY(followsLogind());
    QVERIFY(m_logind
                ->callMock(QStringLiteral("EmitSignal"), {kManager, QStringLiteral("PrepareForSleep"),
                                                          QStringLiteral("s"), QVariantList{QStringLiteral("yes")}})
                .type() == QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(logs.contains(QStringLiteral("PrepareForSleep of another shape")), kWait);
    QCOMPARE(aboutToSleep.count(), 0);
  }
};

QTEST_GUILESS_MAIN(TestLogindSleep)
#include "test_logind_sleep.moc"
