#include "desktop_bus.h"

#include "ends_with_the_test.h"
#include "isolated_environment.h"
#include "session_bus_daemon.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QThread>

namespace vantrel::test {
namespace {

const QString kConnection = QStringLiteral("desktop-bus");

}  // namespace

DesktopBus::DesktopBus() {
  if (!m_folder.isValid()) {
    m_error = QStringLiteral("no folder for the desktop's buses");
    return;
  }
  if (startSessionBus()) startAccessibilityBus();
}

DesktopBus::DesktopBus(const QString& sessionAddress) : m_sessionAddress(sessionAddress) {
  if (!m_folder.isValid()) {
    m_error = QStringLiteral("no folder for the accessibility bus");
    return;
  }
  startAccessibilityBus();
}

DesktopBus::~DesktopBus() {
  // The launcher takes the accessibility bus down with it; it ends by itself once the session bus is gone.
  endProgram(m_launcher);
  endProgram(m_sessionBus);
}

bool DesktopBus::startSessionBus() {
  m_sessionAddress = startSessionBusDaemon(m_sessionBus, m_folder.path(),
                                           u"unix:path=" + m_folder.filePath(QStringLiteral("session-bus")));
  if (m_sessionAddress.isEmpty())
    m_error = QStringLiteral("dbus-daemon did not start a session bus: %1").arg(m_sessionBus.errorString());
  return !m_sessionAddress.isEmpty();
}

bool DesktopBus::startAccessibilityBus() {
  // Its own home and runtime folder, where it keeps the accessibility bus's socket.
  QProcessEnvironment environment = isolatedEnvironment(m_folder.filePath(QStringLiteral("launcher")));
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
  m_launcher.setProcessEnvironment(environment);
  // What it and its bus print (each service it starts) is noise in a test's output; a launcher that fails says so
  // by giving no address.
  m_launcher.setStandardErrorFile(QProcess::nullDevice());
  endWithTheTest(m_launcher);
  m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
  if (!m_launcher.waitForStarted(10000)) {
    m_error = QStringLiteral("at-spi-bus-launcher did not start: %1").arg(m_launcher.errorString());
    return false;
  }

  QDBusConnection bus = QDBusConnection::connectToBus(m_sessionAddress, kConnection);
  QElapsedTimer clock;
  clock.start();
  // The launcher takes its name on the bus a moment after it starts.
  while (clock.elapsed() < 10000 && m_launcher.state() == QProcess::Running) {
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                 QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      m_accessibilityAddress = reply.arguments().first().toString();
      break;
    }
    QThread::msleep(50);
  }
  QDBusConnection::disconnectFromBus(kConnection);
  if (m_accessibilityAddress.isEmpty()) m_error = QStringLiteral("the accessibility bus gave no address");
  return !m_accessibilityAddress.isEmpty();
}

void DesktopBus::addTo(QProcessEnvironment& environment) const {
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
  environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

}  // namespace vantrel::test
