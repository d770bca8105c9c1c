#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QThread>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace vantrel {

// A capture backend's own connection to the session bus, and its dealings with the desktop portal over it: plain
// calls, and the requests the portal answers later through a Request object's Response signal (a dialog may stand
// between). Blocking, for the backend's worker calls; the signals arrive on a thread of the bus's own, so no Qt
// event loop is needed where the calls are made. Being its own connection, closing it (destroying this) ends
// whatever the portal keeps for it.
class PortalBus {
 public:
  static constexpr QLatin1StringView service{"org.freedesktop.portal.Desktop"};
  static constexpr QLatin1StringView path{"/org/freedesktop/portal/desktop"};

  enum class Answer { Granted, Cancelled, Failed, Unanswered, Unreachable };
  struct Response {
    // Unanswered: the wait passed first. Unreachable: the call itself failed.
    Answer answer = Answer::Unreachable;
    QVariantMap results;
  };

  // Null with a reason when no session bus answers at DBUS_SESSION_BUS_ADDRESS (or the system's default).
  static std::unique_ptr<PortalBus> connect(QString* whyNot);
  ~PortalBus();
  PortalBus(const PortalBus&) = delete;
  PortalBus& operator=(const PortalBus&) = delete;

  // The portal's properties of `interface`; nothing when the bus has no portal or the portal lacks the interface.
  std::optional<QVariantMap> properties(const QString& interface);
  QDBusMessage call(const QString& objectPath, const QString& interface, const QString& method,
                    const QVariantList& arguments);
  // Without waiting for a reply.
  void send(const QString& objectPath, const QString& interface, const QString& method,
            const QVariantList& arguments = {});
  // Calls `method` with `arguments` and then `options` (given a handle_token here), and waits up to `wait` for its
  // Response; a request not answered by then is closed.
  Response request(const QString& interface, const QString& method, QVariantList arguments, QVariantMap options,
                   std::chrono::milliseconds wait);

  // A token for a handle the portal makes for us, unique on this connection.
  QString newToken();
  // The object path the portal gives a handle of `kind` ("request", "session") made with `token`.
  QString handlePath(const QString& kind, const QString& token) const;

  QDBusConnection connection() const { return m_connection; }
  QThread& signalThread() { return m_signals; }

 private:
  PortalBus(QDBusConnection connection, QString name);

  QDBusConnection m_connection;
  QString m_name;
  QThread m_signals;
  std::atomic<int> m_tokens{0};
};

}  // namespace vantrel
