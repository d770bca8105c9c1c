#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QThread;

namespace vantrel {

// The first emission of one desktop-portal signal on one object path, from the portal alone: Qt drops what another
// peer sends under the portal's name. Caught on `thread`, whose event loop must run as long as this lives, so a
// waiting worker needs no loop of its own. Watching starts at construction, so build it before the call whose
// answer the signal carries.
class PortalSignal {
 public:
  PortalSignal(QDBusConnection connection, QThread& thread, const QString& path, const QString& interface,
               const QString& name);
  ~PortalSignal();
  PortalSignal(const PortalSignal&) = delete;
  PortalSignal& operator=(const PortalSignal&) = delete;

  // The signal once sent; nothing when `deadline` passes first.
  std::optional<QDBusMessage> wait(std::chrono::steady_clock::time_point deadline) const;
  bool wasSent() const;

  struct Caught;

 private:
  QDBusConnection m_connection;
  QString m_path;
  QString m_interface;
  QString m_name;
  std::shared_ptr<Caught> m_caught;
  // Lives on the signal thread; deleted there.
  QObject* m_catcher;
};

}  // namespace vantrel
