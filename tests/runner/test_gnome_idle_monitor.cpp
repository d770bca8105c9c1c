// GNOME's word on whether the user is active, read from a stand-in for its idle monitor on a session bus of the
// test's own: the same name, path, interface and method a GNOME session has.
#include "ends_with_the_test.h"
#include "gnome_idle_monitor.h"
#include "session_bus_daemon.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using vantrel::GnomeIdleMonitor;

namespace {

// Answers GetIdletime with whatever the test sets, as the compositor would with its milliseconds since input.
class IdleMonitorStandIn : public QDBusVirtualObject {
 public:
  QVariant answer = QVariant::fromValue(quint64(60000));
  int asked = 0;

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QLatin1String("GetIdletime")) return false;
    ++asked;
    connection.send(message.createReply(answer));
    return true;
  }
};

}  // namespace

class TestGnomeIdleMonitor : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  QProcess m_daemon;
  QString m_address;
  IdleMonitorStandIn m_standIn;
  bool m_offered = false;

  QDBusConnection connection(const QString& name) { return QDBusConnection::connectToBus(m_address, name); }

  bool offerStandIn() {
    QDBusConnection compositor = connection(QStringLiteral("compositor"));
    return compositor.registerVirtualObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &m_standIn) &&
           compositor.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor"));
  }

 private slots:
  void initTestCase() {
    m_address = vantrel::test::startSessionBusDaemon(m_daemon, m_folder.path(),
                                                     u"unix:path=" + m_folder.filePath(QStringLiteral("bus")));
    QVERIFY2(!m_address.isEmpty(), qPrintable(m_daemon.errorString()));
  }
  void cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("compositor"));
    QDBusConnection::disconnectFromBus(QStringLiteral("app"));
    vantrel::test::endProgram(m_daemon);
  }

  void withoutGnomeThereIsNoMonitor() {
    QString whyNot;
    QVERIFY(!GnomeIdleMonitor::open(connection(QStringLiteral("app")), &whyNot));
    QCOMPARE(whyNot, QStringLiteral("GNOME's idle monitor is not on the session bus"));
    QVERIFY(!GnomeIdleMonitor::open(QDBusConnection(QStringLiteral("never connected")), &whyNot));
    QCOMPARE(whyNot, QStringLiteral("no session bus"));
  }

  // A second is active when input came within about a second of the answer; anything but milliseconds is no input.
  void readsTheIdleTimeAsActiveOrNot_data() {
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("active");
    QTest::newRow("input just now") << QVariant::fromValue(quint64(0)) << true;
    QTest::newRow("within the second") << QVariant::fromValue(quint64(1199)) << true;
    QTest::newRow("idle since") << QVariant::fromValue(quint64(1200)) << false;
    QTest::newRow("idle for days") << QVariant::fromValue(quint64(400000000)) << false;
    QTest::newRow("not milliseconds") << QVariant(QStringLiteral("5")) << false;
    QTest::newRow("a signed count") << QVariant::fromValue(qint64(3)) << false;
  }
  void readsTheIdleTimeAsActiveOrNot() {
    QFETCH(QVariant, answer);
    QFETCH(bool, active);
    if (!m_offered) QVERIFY(m_offered = offerStandIn());
    const QVariant idle = QVariant::fromValue(quint64(60000));
    m_standIn.answer = idle;
    m_standIn.asked = 0;
    QString whyNot;
    const std::unique_ptr<GnomeIdleMonitor> monitor =
        GnomeIdleMonitor::open(connection(QStringLiteral("app")), &whyNot);
    QVERIFY2(monitor, qPrintable(whyNot));
    QTRY_VERIFY(!monitor->isAsking());
    QCOMPARE(m_standIn.asked, 1);

    // Each take tells the last answer and asks again.
    m_standIn.answer = answer;
    QVERIFY(!monitor->takeWasActive());
    QTRY_VERIFY(!monitor->isAsking());
    QCOMPARE(m_standIn.asked, 2);
    m_standIn.answer = idle;
    QCOMPARE(monitor->takeWasActive(), active);
    QTRY_VERIFY(!monitor->isAsking());
    QCOMPARE(m_standIn.asked, 3);
    QVERIFY(!monitor->takeWasActive());
    // That take asked again; its question must reach the stand-in here, not count as the next row's first.
    QTRY_COMPARE(m_standIn.asked, 4);
  }
};

QTEST_GUILESS_MAIN(TestGnomeIdleMonitor)
#include "test_gnome_idle_monitor.moc"
