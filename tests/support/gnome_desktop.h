#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// GNOME's compositor for a test of its own: headless mutter 43 (Wayland only, no X11, one virtual monitor of
// 1280x800, no GPU: it renders in software) on a session bus of its own, with a private runtime folder and home.
//
//   GnomeDesktop desktop;
//   QVERIFY2(desktop.isRunning(), qPrintable(desktop.whyNot()));
//   QDBusConnection bus = QDBusConnection::connectToBus(desktop.busAddress(), QStringLiteral("app"));
//   ... code under test asks org.gnome.Mutter.IdleMonitor on `bus` ...
//   QVERIFY2(desktop.pressKey(), qPrintable(desktop.readableDiagnostics()));
//   QDBusConnection::disconnectFromBus(QStringLiteral("app"));
//
// What mutter offers on that bus: org.gnome.Mutter.IdleMonitor (GetIdletime on /org/gnome/Mutter/IdleMonitor/Core:
// milliseconds since the last input, counted from mutter's start), org.gnome.Mutter.RemoteDesktop,
// org.gnome.Mutter.ScreenCast, org.gnome.Mutter.DisplayConfig and org.gnome.Mutter.InputMapping. Nothing else of a
// GNOME session is there (no gnome-shell, no session manager, no portal), and the bus starts nothing on demand. Input
// from pressKey() is the user's for the idle monitor: its idle time starts again from zero.
//
// mutter would run as root too, but a desktop session is an ordinary user's: register a test using this with
// vantrel_test_as_user() as well, as the other compositors' tests are. Starting waits, at most 20 s, for mutter to take
// its idle monitor's name on the bus (a second or two here). Every program started ends with the test's process, even
// when it crashes, and when this object goes. The helpers run synchronously, never spin the Qt event loop, and are
// bounded.
class GnomeDesktop {
 public:
  GnomeDesktop();
  ~GnomeDesktop();
  GnomeDesktop(const GnomeDesktop&) = delete;
  GnomeDesktop& operator=(const GnomeDesktop&) = delete;

  // The bus and mutter started, and both still run (as the event loop last saw, or a helper's wait).
  bool isRunning() const;
  // Why it is not running: the part that did not start or has ended, and how; short enough for a QVERIFY2 message.
  QString whyNot() const;

  // The D-Bus address of the desktop's session bus, for QDBusConnection::connectToBus().
  QString busAddress() const { return m_busAddress; }

  // Presses and releases a key (left Shift: it types nothing) as the user would, through a remote desktop session
  // of mutter's; returns once mutter has taken both. The session is started at the first press and kept open on a
  // connection of this object's own until it goes: mutter ends a session whose caller has left the bus.
  bool pressKey();

  // Why it is not running, if it is not, why the last key press failed, if it did, and the ends of the bus's and
  // mutter's logs, for a failing test. Some thousands of characters: log this (qInfo()) rather than give it to
  // QVERIFY2, which cuts a message at about a thousand.
  QString readableDiagnostics() const;

 private:
  bool start();
  bool startBus(const QProcessEnvironment& environment);
  bool startMutter(QProcessEnvironment environment);
  bool waitForIdleMonitor();
  bool startRemoteDesktop();
  bool notifyKey(bool pressed);
  bool inputFailed(const QString& why);
  bool fail(const QString& why);

  QTemporaryDir m_folder;
  QProcess m_bus;
  QProcess m_mutter;
  QString m_busAddress;
  // This object's own connection to the bus; the remote desktop session lives as long as it does.
  QString m_connectionName;
  QString m_session;
  QString m_error;
  QString m_inputError;
};

}  // namespace vantrel::test
