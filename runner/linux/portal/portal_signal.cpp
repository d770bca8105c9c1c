#include "portal_signal.h"

#include "portal_bus.h"

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace vantrel {

struct PortalSignal::Caught {
  mutable std::mutex lock;
  mutable std::condition_variable sent;
  std::optional<QDBusMessage> message;
};

namespace {

class Catcher : public QObject {
  Q_OBJECT

 public:
  explicit Catcher(std::shared_ptr<PortalSignal::Caught> caught) : m_caught(std::move(caught)) {}

 public slots:
  // Any arguments: the reader checks their types, so a wrong shape is told apart from no answer.
  void take(const QDBusMessage& message) {
    {
      const std::lock_guard hold(m_caught->lock);
      if (m_caught->message) return;
      m_caught->message = message;
    }
    m_caught->sent.notify_all();
  }

 private:
  std::shared_ptr<PortalSignal::Caught> m_caught;
};

}  // namespace

PortalSignal::PortalSignal(QDBusConnection connection, QThread& thread, const QString& path, const QString& interface,
                           const QString& name)
    : m_connection(std::move(connection)),
      m_path(path),
      m_interface(interface),
      m_name(name),
      m_caught(std::make_shared<Caught>()),
      m_catcher(new Catcher(m_caught)) {
  m_catcher->moveToThread(&thread);
  m_connection.connect(PortalBus::service, m_path, m_interface, m_name, m_catcher, SLOT(take(QDBusMessage)));
}

PortalSignal::~PortalSignal() {
  m_connection.disconnect(PortalBus::service, m_path, m_interface, m_name, m_catcher, SLOT(take(QDBusMessage)));
  m_catcher->deleteLater();
}

std::optional<QDBusMessage> PortalSignal::wait(std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock hold(m_caught->lock);
  m_caught->sent.wait_until(hold, deadline, [this] { return m_caught->message.has_value(); });
  return m_caught->message;
}

bool PortalSignal::wasSent() const {
  const std::lock_guard hold(m_caught->lock);
  return m_caught->message.has_value();
}

}  // namespace vantrel

#include "portal_signal.moc"
