#include "x_connection.h"

#include <X11/Xlib.h>

#include <mutex>
#include <set>

namespace vantrel {
namespace {

// Xlib tells of a lost server twice: first to one handler for the whole process, whose default (and Qt's, which
// calls it) ends the process, then to the connection's own exit handler. The first passes our surviving connections
// over and leaves every other one to whoever handled them before.
std::mutex g_survivorsLock;
std::set<Display*> g_survivors;
XIOErrorHandler g_previousHandler = nullptr;

int onLostServer(Display* display) {
  {
    const std::lock_guard lock(g_survivorsLock);
    if (g_survivors.count(display) > 0) return 0;
  }
  return g_previousHandler(display);
}

}  // namespace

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

void XConnection::surviveServerLoss() {
  {
    const std::lock_guard lock(g_survivorsLock);
    // Installed once, after Qt has installed its own (at the application's start), so that it is ours that Xlib calls.
    if (!g_previousHandler) g_previousHandler = XSetIOErrorHandler(onLostServer);
    g_survivors.insert(m_display);
  }
  XSetIOErrorExitHandler(m_display, &XConnection::noteBroken, this);
}

void XConnection::noteBroken(Display*, void* connection) {
  static_cast<XConnection*>(connection)->m_broken = true;
}

bool XConnection::resume() {
  // Errors noted on the thread that used the connection before are that thread's; this sync starts the count here.
  m_errors.sync();
  return !m_broken;
}

void XConnection::allowThreads() {
  XInitThreads();
}

XConnection::~XConnection() {
  XCloseDisplay(m_display);
  const std::lock_guard lock(g_survivorsLock);
  g_survivors.erase(m_display);
}

}  // namespace vantrel
