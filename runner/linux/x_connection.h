#pragma once

#include <QString>

#include <memory>

using Display = struct _XDisplay;

namespace vantrel {

// A connection of our own to the session's X server. Each native channel keeps its own, so that what one asks
// of the server (raw input, images, properties) never mixes with Qt's connection or with another channel's.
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

 private:
  explicit XConnection(Display* display) : m_display(display) {}
  Display* m_display;
};

}  // namespace vantrel
