#include "wayland/wayland_connection.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <wayland-client.h>

#include <cerrno>

namespace vantrel {

std::unique_ptr<WaylandConnection> WaylandConnection::open(const QString& name, QString* whyNot) {
  WaylandRegistry::Connection connection = WaylandRegistry::connect(name, whyNot);
  if (!connection.display) return nullptr;
  return std::unique_ptr<WaylandConnection>(new WaylandConnection(connection.display, std::move(connection.registry)));
}

WaylandConnection::WaylandConnection(wl_display* display, std::unique_ptr<WaylandRegistry> registry)
    : m_display(display),
      m_registry(std::move(registry)),
      m_readable(wl_display_get_fd(display), QSocketNotifier::Read),
      m_writable(wl_display_get_fd(display), QSocketNotifier::Write) {
  m_writable.setEnabled(false);
  connect(&m_readable, &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
  connect(&m_writable, &QSocketNotifier::activated, this, &WaylandConnection::sendRequests);
  // What our clients asked for goes out once the loop has run their code: before it sleeps, as Qt's own connection
  // does it, and after each wake-up too, for a loop that is only spun (processEvents()) and never sleeps.
  const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(QThread::currentThread());
  connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &WaylandConnection::sendRequests);
  connect(loop, &QAbstractEventDispatcher::awake, this, &WaylandConnection::sendRequests);
}

WaylandConnection::~WaylandConnection() {
  // The registry's proxy first: it belongs to the display.
  m_registry.reset();
  wl_display_disconnect(m_display);
}

void WaylandConnection::readEvents() {
  if (m_lost) return;
  // Events already queued are dispatched first; then the socket is read without waiting (it said it is readable,
  // and a read that finds nothing returns at once).
  while (wl_display_prepare_read(m_display) != 0) {
    if (wl_display_dispatch_pending(m_display) < 0) return noticeFailure();
  }
  if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0) return noticeFailure();
  sendRequests();
}

void WaylandConnection::sendRequests() {
  if (m_lost) return;
  if (wl_display_dispatch_pending(m_display) < 0) return noticeFailure();
  if (wl_display_flush(m_display) >= 0) {
    m_writable.setEnabled(false);
  } else if (errno == EAGAIN) {
    m_writable.setEnabled(true);
  } else {
    noticeFailure();
  }
}

void WaylandConnection::noticeFailure() {
  if (m_lost || wl_display_get_error(m_display) == 0) return;
  m_lost = true;
  // Its socket stays readable once the compositor is gone.
  m_readable.setEnabled(false);
  m_writable.setEnabled(false);
  emit lost();
}

}  // namespace vantrel
