#include "close_request.h"

#include <QDeadlineTimer>
#include <QThread>

// Xlib's macros (None, Status, Bool...) clash with Qt and the app's names; it is kept to this file.
#include <X11/Xlib.h>

namespace vantrel::test {

CloseRequester::CloseRequester(const QString& display, int timeoutMs) {
  const QByteArray name = display.toLocal8Bit();
  const QDeadlineTimer deadline(timeoutMs);
  while (!(m_display = XOpenDisplay(name.constData())) && !deadline.hasExpired()) QThread::msleep(50);
}

CloseRequester::~CloseRequester() {
  if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

bool CloseRequester::requestClose(const QString& window) {
  auto* x = static_cast<Display*>(m_display);
  bool valid = false;
  const Window target = window.toULong(&valid);
  if (!x || !valid) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, target, False, NoEventMask, &event) != 0;
  XSync(x, False);
  return sent;
}

}  // namespace vantrel::test
