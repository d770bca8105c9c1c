#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vantrel::test {

// An X server of a test's or a benchmark's own, on a display it picks itself, stopped when this object goes:
//
//   XServerProcess server(QStringLiteral("Xvfb"), {"-screen", "0", "1920x1080x24"});
//   QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
//   qputenv("DISPLAY", server.display().toLatin1());
//
// The server is asked for "-displayfd 1 -nolisten tcp -noreset" on top of `arguments`: it takes the first free
// display and tells which (so parallel tests never collide), and it keeps its state when its last client leaves
// (without -noreset it would reset then, dropping the monitors and windows a test has set up).
class XServerProcess {
 public:
  XServerProcess(const QString& program, const QStringList& arguments);
  // The X server someone else runs at `display` (a Wayland desktop's XWayland), left running when this goes.
  explicit XServerProcess(const QString& display) : m_display(display) {}
  ~XServerProcess();
  XServerProcess(const XServerProcess&) = delete;
  XServerProcess& operator=(const XServerProcess&) = delete;

  bool isRunning() const { return !m_display.isEmpty(); }
  // Why the server did not start, or why the last run() failed.
  QString errorString() const { return m_error; }
  // ":<n>", for DISPLAY.
  QString display() const { return m_display; }

  // The environment of an X client run against this display: the test's own without its desktop session (see
  // isolatedEnvironment()), with a home of the server's.
  QProcessEnvironment clientEnvironment() const;
  // Runs an X client (xrandr, xdotool...) against this display and waits up to 15 s. False, with errorString()
  // set, unless it exits with 0. Its standard output goes to `output` when given.
  bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);

 private:
  QProcess m_server;
  QTemporaryDir m_clientHome;
  QString m_display;
  QString m_error;
};

}  // namespace vantrel::test
