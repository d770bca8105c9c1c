#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// A private X server (Xvfb) for one test, and real input events into it through xdotool.
class XSession {
 public:
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool isRunning() const { return !m_display.isEmpty(); }
  QString errorString() const { return m_error; }
  // ":<n>", for the DISPLAY of programs started in this session.
  QString display() const { return m_display; }

  // The id of the first visible window whose title is `title`, waiting up to `timeoutMs`; empty when none shows.
  QString waitForWindow(const QString& title, int timeoutMs = 20000);
  // A left click at (x, y) of the window's content, as a real pointer event.
  bool click(const QString& window, int x, int y);
  // Turns the mouse wheel down `turns` times over (x, y).
  bool scrollDown(const QString& window, int x, int y, int turns);
  // The window's content as it is on screen now.
  QImage grab(const QString& window);

 private:
  QByteArray run(const QString& program, const QStringList& arguments, bool* ok = nullptr);

  QProcess m_server;
  QString m_display;
  QString m_error;
};

}  // namespace vantrel::test
