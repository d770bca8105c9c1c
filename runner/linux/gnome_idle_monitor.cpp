#include "gnome_idle_monitor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vantrel {
namespace {

const QString kService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
// Input within this of the answer counts the second as active: a question a second, and the answer's own way.
constexpr quint64 kActiveWithinMs = 1200;
// The bus daemon answers from what it knows at once; the compositor answers a question it was made for.
constexpr int kAnswerMs = 2000;

}  // namespace

std::unique_ptr<GnomeIdleMonitor> GnomeIdleMonitor::open(const QDBusConnection& bus, QString* whyNot) {
  if (!bus.isConnected()) {
    *whyNot = QStringLiteral("no session bus");
    return nullptr;
  }
  QDBusMessage question =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                     QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  question << kService;
  const QDBusMessage answer = bus.call(question, QDBus::Block, kAnswerMs);
  if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().value(0).toBool() != true) {
    *whyNot = QStringLiteral("GNOME's idle monitor is not on the session bus");
    return nullptr;
  }
  auto monitor = std::unique_ptr<GnomeIdleMonitor>(new GnomeIdleMonitor(bus));
  monitor->ask();
  return monitor;
}

bool GnomeIdleMonitor::takeWasActive() {
  const bool active = m_wasActive;
  m_wasActive = false;
  ask();
  return active;
}

void GnomeIdleMonitor::ask() {
  // A compositor slower than a second is asked again once it has answered, not piled up.
  if (m_asking) return;
  m_asking = true;
  const QDBusMessage question =
      QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetIdletime"));
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(question, kAnswerMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    m_asking = false;
    // Anything but a count of milliseconds says nothing of the user.
    const QDBusPendingReply<quint64> idle = *watcher;
    if (idle.isValid() && idle.value() < kActiveWithinMs) m_wasActive = true;
  });
}

}  // namespace vantrel
