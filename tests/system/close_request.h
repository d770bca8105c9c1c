#pragma once

#include <QString>

namespace vantrel::test {

// Asks windows to close as a window manager does when the user presses the close button: a WM_DELETE_WINDOW client
// message. Xvfb runs no window manager, so a test sends it itself.
//
// It holds one connection to the display for as long as it lives. That also keeps the server from resetting each
// time its last client leaves, which would refuse a program started in that moment.
class CloseRequester {
 public:
  // Waits up to timeoutMs for the display to accept the connection.
  explicit CloseRequester(const QString& display, int timeoutMs = 5000);
  ~CloseRequester();
  CloseRequester(const CloseRequester&) = delete;
  CloseRequester& operator=(const CloseRequester&) = delete;

  bool isConnected() const { return m_display != nullptr; }
  // False when the request could not be sent.
  bool requestClose(const QString& window);

 private:
  void* m_display = nullptr;  // Xlib's Display; its header stays in the source, away from Qt's names
};

}  // namespace vantrel::test
