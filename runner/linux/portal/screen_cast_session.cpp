#include "screen_cast_session.h"

#include "portal_bus.h"
#include "portal_signal.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>

namespace vantrel {
namespace {

using namespace std::chrono_literals;

const QString screenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
// No dialog stands before these answers.
constexpr auto quickAnswer = 10s;
constexpr quint32 monitorSource = 1;
constexpr quint32 hiddenCursor = 1;
// Until the user or the session revokes it.
constexpr quint32 persistUntilRevoked = 2;
// Portals give UUIDs; anything much longer is not a token of theirs.
constexpr int maxTokenLength = 256;

ScreenCastSession::Outcome outcomeOf(PortalBus::Answer answer) {
  switch (answer) {
    case PortalBus::Answer::Granted:
      return ScreenCastSession::Outcome::Started;
    case PortalBus::Answer::Cancelled:
      return ScreenCastSession::Outcome::Declined;
    case PortalBus::Answer::Failed:
      return ScreenCastSession::Outcome::Failed;
    case PortalBus::Answer::Unanswered:
      return ScreenCastSession::Outcome::Unanswered;
    case PortalBus::Answer::Unreachable:
      break;
  }
  return ScreenCastSession::Outcome::Broken;
}

// The node of each stream in a(ua{sv}); empty when the value has another shape.
QList<quint32> streamNodes(const QVariant& streams) {
  QList<quint32> nodes;
  if (streams.userType() != qMetaTypeId<QDBusArgument>()) return nodes;
  const auto list = streams.value<QDBusArgument>();
  if (list.currentSignature() != QLatin1String("a(ua{sv})")) return nodes;
  list.beginArray();
  while (!list.atEnd() && nodes.size() < ScreenCastSession::maxStreams) {
    quint32 node = 0;
    QVariantMap properties;
    list.beginStructure();
    list >> node >> properties;
    list.endStructure();
    nodes.append(node);
  }
  list.endArray();
  return nodes;
}

}  // namespace

ScreenCastSession::ScreenCastSession(PortalBus& bus, Offer offer) : m_bus(bus), m_offer(offer) {}

ScreenCastSession::~ScreenCastSession() {
  if (m_created && !isClosed())
    m_bus.send(m_path, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
}

ScreenCastSession::Outcome ScreenCastSession::start(const QString& restoreToken, std::chrono::milliseconds answerWait) {
  const QString token = m_bus.newToken();
  m_path = m_bus.handlePath(QStringLiteral("session"), token);
  m_closed = std::make_unique<PortalSignal>(m_bus.connection(), m_bus.signalThread(), m_path,
                                            QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
  const PortalBus::Response created = m_bus.request(screenCast, QStringLiteral("CreateSession"), {},
                                                    {{QStringLiteral("session_handle_token"), token}}, quickAnswer);
  if (created.answer != PortalBus::Answer::Granted) return outcomeOf(created.answer);
  m_created = true;
  // Another path would be another session than the one watched for closing.
  if (created.results.value(QStringLiteral("session_handle")).toString() != m_path) return Outcome::Broken;

  QVariantMap sources{{QStringLiteral("types"), monitorSource}, {QStringLiteral("multiple"), true}};
  if (m_offer.hidesCursor) sources.insert(QStringLiteral("cursor_mode"), hiddenCursor);
  if (m_offer.persists) {
    sources.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
    if (!restoreToken.isEmpty()) sources.insert(QStringLiteral("restore_token"), restoreToken);
  }
  const QDBusObjectPath session(m_path);
  const PortalBus::Response selected =
      m_bus.request(screenCast, QStringLiteral("SelectSources"), {QVariant::fromValue(session)}, sources, quickAnswer);
  if (selected.answer != PortalBus::Answer::Granted) return outcomeOf(selected.answer);

  const PortalBus::Response started =
      m_bus.request(screenCast, QStringLiteral("Start"), {QVariant::fromValue(session), QString()}, {}, answerWait);
  if (started.answer != PortalBus::Answer::Granted) return outcomeOf(started.answer);
  return readStart(started.results);
}

ScreenCastSession::Outcome ScreenCastSession::readStart(const QVariantMap& results) {
  m_nodes = streamNodes(results.value(QStringLiteral("streams")));
  if (m_nodes.isEmpty()) return Outcome::Broken;
  const QVariant token = results.value(QStringLiteral("restore_token"));
  if (token.userType() == QMetaType::QString && token.toString().size() <= maxTokenLength) {
    m_restoreToken = token.toString();
  }
  return Outcome::Started;
}

int ScreenCastSession::openPipeWireRemote() {
  const QDBusMessage reply = m_bus.call(PortalBus::path, screenCast, QStringLiteral("OpenPipeWireRemote"),
                                        {QVariant::fromValue(QDBusObjectPath(m_path)), QVariantMap()});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("h")) return -1;
  const auto remote = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
  // The descriptor closes with its last copy; PipeWire wants one of its own.
  return remote.isValid() ? fcntl(remote.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1;
}

bool ScreenCastSession::isClosed() const {
  return m_closed && m_closed->wasSent();
}

}  // namespace vantrel
