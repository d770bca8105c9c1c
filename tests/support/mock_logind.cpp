#include "mock_logind.h"

#include "ends_with_the_test.h"
#include "isolated_environment.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QTest>

namespace vantrel::test {
namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kMock = QStringLiteral("org.freedesktop.DBus.Mock");
constexpr int kWaitMs = 10000;
// More locks than any test takes: a list past it is not read further.
constexpr int kMostInhibitors = 64;

}  // namespace

MockLogind::MockLogind(const QString& busAddress, const QString& templateName)
    : m_connectionName(QStringLiteral("mock logind %1").arg(quintptr(this))),
      m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName)) {
  // Nothing of the developer's session: only the test's own system bus.
  QProcessEnvironment environment = isolatedEnvironment(m_home.path());
  environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), busAddress);
  m_process.setProcessEnvironment(environment);
  m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  endWithTheTest(m_process);
  QStringList arguments{QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system")};
  if (templateName.isEmpty()) {
    arguments << kLogind << kPath << kManager;
  } else {
    arguments << QStringLiteral("--template") << templateName;
  }
  // Debian's interpreter, where python3-dbusmock is installed, whatever python3 comes first on the path.
  m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
  if (!m_bus.isConnected() || !m_process.waitForStarted(kWaitMs)) return;
  const QDeadlineTimer deadline(kWaitMs);
  while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
    if (m_bus.interface()->isServiceRegistered(kLogind)) {
      m_running = true;
      return;
    }
    QTest::qWait(50);
  }
}

MockLogind::~MockLogind() {
  endProgram(m_process);
  QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusMessage MockLogind::callMock(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kPath, kMock, method);
  call.setArguments(arguments);
  return m_bus.call(call, QDBus::Block, kWaitMs);
}

bool MockLogind::emitPrepareForSleep(bool sleeping) {
  return callMock(QStringLiteral("EmitSignal"),
                  {kManager, QStringLiteral("PrepareForSleep"), QStringLiteral("b"), QVariantList{sleeping}})
             .type() == QDBusMessage::ReplyMessage;
}

QStringList MockLogind::inhibitors() {
  const QDBusMessage reply =
      m_bus.call(QDBusMessage::createMethodCall(kLogind, kPath, kManager, QStringLiteral("ListInhibitors")),
                 QDBus::Block, kWaitMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != u"a(ssssuu)") {
    return {QStringLiteral("no answer")};
  }
  QStringList locks;
  const auto argument = reply.arguments().value(0).value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd() && locks.size() < kMostInhibitors) {
    QString what, who, why, mode;
    uint uid = 0, pid = 0;
    argument.beginStructure();
    argument >> what >> who >> why >> mode >> uid >> pid;
    argument.endStructure();
    locks << who + u':' + what + u':' + mode;
  }
  argument.endArray();
  return locks;
}

}  // namespace vantrel::test
