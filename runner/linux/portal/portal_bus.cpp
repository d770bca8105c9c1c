#include "portal_bus.h"

#include "portal_signal.h"

#include <QDBusArgument>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

// The portal answers a plain call at once; the first call may have the bus start it (with the desktop's backend and
// the permission store), which takes a few seconds on a loaded machine.
constexpr auto callTimeout = 5s;
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

std::atomic<int> connections{0};

PortalBus::Response readResponse(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  if (message.signature() != QLatin1String("ua{sv}") || arguments.size() != 2) return {PortalBus::Answer::Failed, {}};
  switch (arguments[0].toUInt()) {
    case 0:
      return {PortalBus::Answer::Granted, qdbus_cast<QVariantMap>(arguments[1])};
    case 1:
      return {PortalBus::Answer::Cancelled, {}};
    default:
      return {PortalBus::Answer::Failed, {}};
  }
}

}  // namespace

std::unique_ptr<PortalBus> PortalBus::connect(QString* whyNot) {
  const QString name = QStringLiteral("vantrel-portal-%1").arg(connections++);
  // Read now rather than through libdbus's "session bus", whose address it reads once per process.
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  QDBusConnection connection = address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                                                 : QDBusConnection::connectToBus(address, name);
  if (!connection.isConnected()) {
    if (whyNot) *whyNot = QStringLiteral("no session bus answers (%1)").arg(connection.lastError().message());
    QDBusConnection::disconnectFromBus(name);
    return nullptr;
  }
  return std::unique_ptr<PortalBus>(new PortalBus(connection, name));
}

PortalBus::PortalBus(QDBusConnection connection, QString name)
    : m_connection(std::move(connection)), m_name(std::move(name)) {
  m_signals.setObjectName(QStringLiteral("portal signals"));
  m_signals.start();
}

PortalBus::~PortalBus() {
  m_signals.quit();
  m_signals.wait();
  QDBusConnection::disconnectFromBus(m_name);
}

std::optional<QVariantMap> PortalBus::properties(const QString& interface) {
  const QDBusMessage reply =
      call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), {interface});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("a{sv}")) return std::nullopt;
  return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

QDBusMessage PortalBus::call(const QString& objectPath, const QString& interface, const QString& method,
                             const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, interface, method);
  message.setArguments(arguments);
  return m_connection.call(message, QDBus::Block, int(std::chrono::milliseconds(callTimeout).count()));
}

void PortalBus::send(const QString& objectPath, const QString& interface, const QString& method,
                     const QVariantList& arguments) {
  QDBusMessage message = QDBusMessage::createMethodCall(service, objectPath, interface, method);
  message.setArguments(arguments);
  message.setAutoStartService(false);
  m_connection.send(message);
}

PortalBus::Response PortalBus::request(const QString& interface, const QString& method, QVariantList arguments,
                                       QVariantMap options, std::chrono::milliseconds wait) {
  const QString token = newToken();
  const QString requestPath = handlePath(QStringLiteral("request"), token);
  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);
  // Watched before the call, as the portal may answer before its reply to the call arrives.
  const PortalSignal response(m_connection, m_signals, requestPath, requestInterface, QStringLiteral("Response"));
  const QDBusMessage reply = call(path, interface, method, arguments);
  if (reply.type() != QDBusMessage::ReplyMessage) return {Answer::Unreachable, {}};
  const std::optional<QDBusMessage> answer = response.wait(std::chrono::steady_clock::now() + wait);
  if (!answer) {
    // Takes down the dialog nobody answered.
    send(requestPath, requestInterface, QStringLiteral("Close"));
    return {Answer::Unanswered, {}};
  }
  return readResponse(*answer);
}

QString PortalBus::newToken() {
  return QStringLiteral("vantrel%1").arg(m_tokens++);
}

QString PortalBus::handlePath(const QString& kind, const QString& token) const {
  // The unique name without its colon, dots as underscores: ":1.42" is "1_42".
  const QString sender = m_connection.baseService().mid(1).replace(u'.', u'_');
  return QStringLiteral("/org/freedesktop/portal/desktop/%1/%2/%3").arg(kind, sender, token);
}

}  // namespace vantrel
