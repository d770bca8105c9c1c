#pragma once

#include "x_server_process.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// A private X server (Xvfb) for one test, and real input events into it through xdotool.
class XSession {
 public:
  XSession() : XSession(QSize(1280, 800)) {}
  // On a screen of that size: one large enough for a window at twice the pixels.
  explicit XSession(QSize screen);
  // The same on an X server the test did not start: a Wayland desktop's XWayland at `display`, whose windows are
  // X11 programs' and whose XTest input reaches them.
  explicit XSession(const QString& display) : m_server(display) {}

  bool isRunning() const { return m_server.isRunning(); }
  QString errorString() const { return m_server.errorString(); }
  // ":<n>", for the DISPLAY of programs started in this session.
  QString display() const { return m_server.display(); }
  // The environment of a program run in this session on X11, with `home` as its home and its data, config and
  // runtime folders inside it, so that nothing of the user running the tests is read or written, and no session
  // bus (see isolatedEnvironment()).
  QProcessEnvironment programEnvironment(const QString& home) const;
  // The environment of a helper in this session (the tray's panel), with a home of the session's own.
  QProcessEnvironment clientEnvironment() const { return m_server.clientEnvironment(); }

  // The id of the first visible window whose title is `title`, waiting up to `timeoutMs`; empty when none shows.
  QString waitForWindow(const QString& title, int timeoutMs = 20000);
  // The size of the window's content; empty when the window is gone.
  QSize windowSize(const QString& window) { return windowGeometry(window).size(); }
  // Where the window's content is on the screen; empty when the window is gone.
  QRect windowGeometry(const QString& window);
  // The windows on display (a window inside another's too) whose WM_CLASS class is `windowClass`.
  QStringList visibleWindowsOfClass(const QString& windowClass);
  // A left click at (x, y) of the window's content, as a real pointer event.
  bool click(const QString& window, int x, int y);
  // Turns the mouse wheel down `turns` times over (x, y).
  bool scrollDown(const QString& window, int x, int y, int turns);
  // The window's content as it is on screen now.
  QImage grab(const QString& window);

  // Input wherever the pointer and the focus are, through XTest; each returns once the input was sent.
  // Presses and releases `key` (an X keysym name such as "a") `times` times, `delayMs` apart.
  bool pressKeys(const QString& key, int times, int delayMs = 10);
  // Holds `key` down for `ms`, long enough for the server to repeat it when that is more than its repeat delay.
  bool holdKey(const QString& key, int ms);
  // Presses and releases `button` (1 left, 4 and 5 the vertical wheel) `times` times, `delayMs` apart.
  bool clickButton(int button, int times = 1, int delayMs = 50);
  // Moves the pointer `steps` times back and forth, `stepMs` apart.
  bool movePointer(int steps, int stepMs);

  // Sets a 32-bit property of the root window, as a window manager would (Xvfb runs none).
  bool setRootProperty(const QByteArray& name, const QByteArray& type, const QList<quint32>& values);
  bool deleteRootProperty(const QByteArray& name);

 private:
  bool xdotool(const QStringList& arguments, QByteArray* output = nullptr);

  XServerProcess m_server;
};

}  // namespace vantrel::test
