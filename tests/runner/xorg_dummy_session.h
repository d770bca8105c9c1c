#pragma once

#include "x_server_process.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vantrel::test {

// Xorg with the dummy video driver: unlike Xvfb, a server whose RandR monitors a test can define, so a capture
// meets several monitors of known sizes and places without any hardware.
//
//   XorgDummySession session;
//   QVERIFY2(session.isRunning(), qPrintable(session.errorString()));
//   QVERIFY2(session.setMonitors({3200, 1200}, {{"right", {1280, 0, 1920, 1080}}, {"left", {0, 0, 1280, 1024}}}),
//            qPrintable(session.errorString()));
//   // RandR now lists "right" first, then "left".
//
// The server runs as an ordinary process with a configuration of its own in a temporary folder: no input
// devices, no VT switching, no system configuration folder, its log beside the configuration. Xorg accepts a
// -config outside its own folders from root only, as tests run here; as another user it refuses to start, and
// errorString() says so (with the end of its log).
class XorgDummySession {
 public:
  struct Monitor {
    QString name;
    QRect area;
  };
  // The largest screen setMonitors can make: the dummy driver's video memory is sized for it.
  static constexpr QSize maxScreen{4096, 2048};

  XorgDummySession();

  bool isRunning() const { return m_server && m_server->isRunning(); }
  QString errorString() const;
  QString display() const { return m_server ? m_server->display() : QString(); }
  XServerProcess& server() { return *m_server; }

  // Makes the screen `screen` large and `monitors` its RandR monitors, listed in this order (RandR lists the
  // monitors a client defined in the order they were defined), replacing any from before and the driver's own.
  // With none, RandR lists no monitor at all. A monitor may reach past the screen's edge: the server accepts it,
  // as a buggy or hostile one might report it.
  bool setMonitors(QSize screen, const QList<Monitor>& monitors);

 private:
  QTemporaryDir m_folder;
  std::unique_ptr<XServerProcess> m_server;
  QString m_error;
};

}  // namespace vantrel::test
