#include "x_connection.h"

#include <X11/Xlib.h>

namespace vantrel {

std::unique_ptr<XConnection> XConnection::open(QString* whyNot) {
  const QByteArray name = qgetenv("DISPLAY");
  if (name.isEmpty()) {
    if (whyNot) *whyNot = QStringLiteral("this session has no X11 display");
    return nullptr;
  }
  Display* display = XOpenDisplay(name.constData());
  if (!display) {
    if (whyNot) *whyNot = QStringLiteral("the X11 display %1 refused the connection").arg(QString::fromLocal8Bit(name));
    return nullptr;
  }
  return std::unique_ptr<XConnection>(new XConnection(display));
}

void XConnection::allowThreads() {
  XInitThreads();
}

XConnection::~XConnection() {
  XCloseDisplay(m_display);
}

}  // namespace vantrel
