#pragma once

#include "wayland/wayland_registry.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

struct wl_display;

namespace vantrel {

// A connection of our own to the session's Wayland compositor, apart from the one Qt's platform uses, so that what
// a native client asks of the compositor never mixes with Qt's objects or another client's. Its events are read and
// dispatched by the event loop of the thread that opened it, never waiting on the compositor there; requests are
// sent before that loop sleeps. Use from that thread only.
//
// A compositor that goes away (ends, closes the connection, or ends it over a protocol error of ours) is noticed
// as its socket says so: lost() is emitted once and nothing on the connection works any more. A user that then lets
// go of it does so after the signal has returned (deleteLater()): it comes from inside the connection's reading.
class WaylandConnection : public QObject {
  Q_OBJECT

 public:
  // `name` is a socket in $XDG_RUNTIME_DIR or a socket's absolute path, or empty for $WAYLAND_DISPLAY. Null, with
  // `whyNot` in words fit for a log, when no compositor answers there. Waits for the compositor's list of globals,
  // boundedly.
  static std::unique_ptr<WaylandConnection> open(const QString& name, QString* whyNot);
  ~WaylandConnection() override;

  wl_display* display() const { return m_display; }
  const WaylandRegistry& registry() const { return *m_registry; }
  // Binds the first global of `interface` at the lower of its version and `supported`; null when not offered.
  template <typename Proxy>
  Proxy* bind(const wl_interface& interface, uint32_t supported) const {
    return static_cast<Proxy*>(m_registry->bind(interface, supported));
  }
  bool isLost() const { return m_lost; }

 signals:
  void lost();

 private:
  WaylandConnection(wl_display* display, std::unique_ptr<WaylandRegistry> registry);
  void readEvents();
  void sendRequests();
  // Emits lost() the first time the connection has failed.
  void noticeFailure();

  wl_display* m_display;
  std::unique_ptr<WaylandRegistry> m_registry;
  QSocketNotifier m_readable;
  // Enabled only while requests wait for room in the socket.
  QSocketNotifier m_writable;
  bool m_lost = false;
};

}  // namespace vantrel
