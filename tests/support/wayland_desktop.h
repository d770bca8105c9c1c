#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vantrel::test {

// A Wayland desktop of a test's own: headless sway 1.7 (wlroots, pixman renderer, no input devices) with two outputs,
// HEADLESS-1 1280x800 at (0,0) and HEADLESS-2 1024x768 at (1280,0), no bar, XWayland running from the start; a
// runtime folder and a session bus of its own; and, unless switched off, the screen-sharing stack a real session
// has on that bus: PipeWire, WirePlumber, xdg-desktop-portal and its wlroots backend (xdg-desktop-portal-wlr).
//
//   WaylandDesktop desktop;
//   QVERIFY2(desktop.isRunning(), qPrintable(desktop.whyNot()));
//   QProcess client;
//   client.setProcessEnvironment(desktop.environment());
//   client.start(WAYLAND_PATTERN_CLIENT, {"--app-id", "pattern", "--output", "HEADLESS-2"});
//   QVERIFY(client.waitForReadyRead(10000));  // "ready": its first frame is on screen
//   ...
//   if (failed) qInfo().noquote() << desktop.readableDiagnostics();
//
// Compositors refuse to run as root: a test using this is registered with vantrel_test_as_user() as well, which
// runs it as an ordinary user when ctest runs as root. It starts in well under a second.
//
// What sway 1.7 offers its clients here: wl_output 4 (names), zxdg_output_manager_v1 3, zwlr_screencopy_manager_v1 3
// (frames in shared memory only: there is no render node, so no linux-dmabuf either), zwlr_foreign_toplevel_manager_v1
// 3, org_kde_kwin_idle 1 (not ext_idle_notify_v1, which came with sway 1.8), zwp_idle_inhibit_manager_v1 1,
// zwp_virtual_keyboard_manager_v1 1. Input typed with typeText() counts as the user's for org_kde_kwin_idle: an idle
// timeout resumes.
//
// The portal: org.freedesktop.portal.ScreenCast version 4, monitors only; no org.freedesktop.portal.Screenshot (the
// portal offers it only with a backend for its access dialog, which the wlroots one is not). Its output chooser asks
// nobody: it answers the output named by chooseOutput() (HEADLESS-1 until then), so a session starts without a
// dialog, and one asked to persist (persist_mode 2) gives a restore token, kept in the desktop's own permission
// store. The streams are BGRx in shared memory (MemFd); the backend sends a frame when the output has changed, so a
// still screen gives one frame and then none until something on it is drawn again.
//
// Starting waits for each part to be up (at most 20 s in all) and stops at the first that is not; whyNot() then
// says which. Every program started ends with the test's process, even when it crashes, and when this object goes.
// The helpers run synchronously and never spin the Qt event loop; each is bounded.
//
// Linking `wayland_desktop` defines WAYLAND_PATTERN_CLIENT, the path of the test client that shows a known picture
// fullscreen on an output (see wayland_pattern_client.c).
class WaylandDesktop {
 public:
  struct Options {
    // PipeWire, WirePlumber, xdg-desktop-portal, xdg-desktop-portal-wlr and xdg-permission-store on the desktop's
    // bus. Tests of the compositor's own protocols start faster without them.
    bool portals = true;
  };

  struct Output {
    QString name;    // "HEADLESS-1"
    QRect geometry;  // in the layout, in logical pixels

    bool operator==(const Output&) const = default;
  };

  WaylandDesktop();
  explicit WaylandDesktop(Options options);
  ~WaylandDesktop();
  WaylandDesktop(const WaylandDesktop&) = delete;
  WaylandDesktop& operator=(const WaylandDesktop&) = delete;

  // Everything asked for started, and all of it still runs (as the event loop last saw: a program's end shows once
  // the event loop has run or a helper waited).
  bool isRunning() const;
  // Why it is not running: the part that did not start or has ended, and how; short enough for a QVERIFY2 message.
  QString whyNot() const;

  // The socket name for WAYLAND_DISPLAY ("wayland-1"), in runtimeFolder().
  QString waylandDisplay() const { return m_waylandDisplay; }
  // XWayland's ":<n>", for DISPLAY.
  QString xDisplay() const { return m_xDisplay; }
  QString runtimeFolder() const;
  QString busAddress() const { return m_busAddress; }
  // sway's IPC socket, for SWAYSOCK.
  QString swaySocket() const { return m_swaySocket; }

  // The environment of a program on this desktop: the test's own without the desktop session it was started from
  // (see isolatedEnvironment()), a home of the desktop's, and the desktop's variables (see addTo()).
  QProcessEnvironment environment() const;
  // Puts this desktop's variables into `environment`: WAYLAND_DISPLAY, XDG_RUNTIME_DIR, DISPLAY (XWayland),
  // DBUS_SESSION_BUS_ADDRESS, XDG_SESSION_TYPE=wayland, XDG_CURRENT_DESKTOP=sway, SWAYSOCK. The runtime folder is
  // the desktop's: the Wayland and PipeWire sockets are found there.
  void addTo(QProcessEnvironment& environment) const;
  // The same variables set in the test's own process, for code under test that runs in it (qputenv); call it before
  // anything in the process has opened a display or the session bus.
  void applyToThisProcess() const;

  // sway's outputs as it reports them now, in its order; empty when it does not answer within 5 s.
  QList<Output> outputs();
  // Runs `swaymsg <arguments>` (e.g. {"[app_id=x]", "move", "to", "output", "HEADLESS-2"}) and waits up to 5 s;
  // true when sway did it. Its answer goes to `reply` when given.
  bool swaymsg(const QStringList& arguments, QByteArray* reply = nullptr);
  // Types `text` through a virtual keyboard (wtype) into the focused window; returns once it was typed. Input this
  // way counts as the user's for sway: its idle timers start again.
  bool typeText(const QString& text);
  // Starts the pattern client (WAYLAND_PATTERN_CLIENT) on this desktop with `arguments` ({"--app-id", "x",
  // "--output", "HEADLESS-2"}), ended with the test, and waits up to 10 s until the compositor has shown its first
  // frame; false when it never does.
  bool showPattern(QProcess& client, const QStringList& arguments) const;
  // The output the portal's chooser answers from now on, for the next ScreenCast session ("HEADLESS-2"); an empty
  // name declines, as a user cancelling the dialog would.
  bool chooseOutput(const QString& name);

  // Why it is not running, if it is not, and the ends of the logs of what it started, for a failing test. Several
  // thousand characters: QtTest cuts a failure's message at about a thousand, so log this (qInfo()) rather than
  // give it to QVERIFY2 when the whole of it matters.
  QString readableDiagnostics() const;

 private:
  struct Program;

  void start(const Options& options);
  QString home() const;
  bool prepareFolders();
  bool startSway();
  bool waitForOutputs();
  bool waitForXWayland();
  bool startBus();
  bool startPortals();
  Program* addProgram(const QString& name);
  Program* startProgram(const QString& name, const QString& executable, const QStringList& arguments,
                        const QProcessEnvironment& environment);
  bool waitForBusName(const QString& name, const Program& owner);
  bool fail(const QString& why);

  QTemporaryDir m_folder;
  QDeadlineTimer m_deadline;
  // What the desktop's own programs and the tools run on it get.
  QProcessEnvironment m_environment;
  // Started in order, ended in reverse.
  std::vector<std::unique_ptr<Program>> m_programs;
  QString m_waylandDisplay;
  QString m_xDisplay;
  QString m_swaySocket;
  QString m_busAddress;
  QString m_error;
};

}  // namespace vantrel::test
