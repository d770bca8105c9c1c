#pragma once

#include "x_error_trap.h"

#include <QString>

#include <memory>

using Display = struct _XDisplay;

namespace vantrel {

// A connection of our own to the session's X server. Each native channel keeps its own, so that what one asks
// of the server (raw input, images, properties) never mixes with Qt's connection or with another channel's.
//
// Its errors stay its own: a request about something another client owns fails in ordinary ways (a window closed
// a moment ago), and a failed request fails quietly instead of ending the process. Use from one thread at a time.
class XConnection {
 public:
  // Null, with `whyNot` telling the user why, when this session gives no X11 access (no DISPLAY, as on Wayland
  // without XWayland, or a server that refuses us).
  static std::unique_ptr<XConnection> open(QString* whyNot);
  // Screenshots are grabbed on a worker thread over a connection of their own while the UI thread uses others:
  // Xlib must know before its first call in the process.
  static void allowThreads();
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* display() const { return m_display; }
  // Waits until the server has handled every request sent so far; false when any of them, or any request since the
  // last sync, failed.
  bool sync() { return m_errors.sync(); }
  // From now on losing the server breaks this connection for good (every request fails, isBroken() says so)
  // instead of ending the process, Xlib's default: for a connection kept between uses, whose user then opens a new
  // one. Not for a connection read through a socket notifier, whose socket stays readable once the server is gone.
  void surviveServerLoss();
  // Before using a kept connection on another thread than the last (a pool's worker): waits for the server and counts
  // errors afresh on this thread. False when the server has gone.
  bool resume();
  // The server went away (closed, restarted, the socket cut); nothing on this connection can work any more.
  bool isBroken() const { return m_broken; }

 private:
  explicit XConnection(Display* display) : m_display(display), m_errors(display) {}
  static void noteBroken(Display* display, void* connection);

  Display* m_display;
  XErrorTrap m_errors;
  bool m_broken = false;
};

}  // namespace vantrel
