#pragma once

#include "accessible_tree.h"
#include "desktop_bus.h"
#include "dev_service.h"
#include "x_session.h"

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <utility>

namespace vantrel::test {

// A panel at the bottom right of the screen with an X11 system tray, as lightweight desktops have (trayer).
class TrayHost {
 public:
  explicit TrayHost(const XSession& x);
  ~TrayHost();
  bool isRunning() const { return m_process.state() == QProcess::Running; }

 private:
  QProcess m_process;
};

// What each whole-program test starts from: its own X server with a tray in a panel, a session bus with the
// desktop's accessibility bus, where the program's accessibility tree is read, and a service that approves every
// sign-in at once.
struct DesktopStage {
  // Whether the desktop has a system tray: bare window managers have none.
  enum class Tray { Hosted, None };

  explicit DesktopStage(Tray hosted = Tray::Hosted);

  // Empty when all of it runs; else what did not start.
  QString problem() const;
  // Waits up to 15 s until the service has received `count` requests to a tracking action ("start", "pause"…).
  bool receivedTracking(const QString& action, int count = 1);
  // Waits up to `timeoutMs` until the service has received `count` screenshots.
  bool receivedScreenshots(int count, int timeoutMs);

  XSession x;
  std::optional<TrayHost> tray;
  DesktopBus bus;
  DevService service;
  AccessibleTree tree{bus.accessibilityAddress()};
};

// One run of vantrel_desktop in an X session, in the home folder it is given: two runs given one home are two starts
// by one user. What it prints goes to a file outside that folder: the test does not run an event loop that would
// drain a pipe, and a full pipe would stop the program at its next log line.
class DesktopProgram {
 public:
  // On the stage's desktop, against its service, its accessibility tree published on the stage's bus. `launchPrefix`
  // starts the program through another one that then runs it in its place, for example {"unshare", "-rn"}: a network
  // of its own with nothing but a loopback that is down, so it is offline. `variables` go into its environment over
  // the stage's, for example the desktop settings of a test's own. `arguments` follow the program's own, for example
  // {"--autostart"} as the desktop starts it at sign-in.
  DesktopProgram(const DesktopStage& stage, const QString& home, const QStringList& launchPrefix = {},
                 const QProcessEnvironment& variables = {}, const QStringList& arguments = {});
  // On an X session with no session bus, against `serviceOrigin`, `variables` over the session's.
  DesktopProgram(const XSession& x, const QString& home, const QString& serviceOrigin,
                 const QProcessEnvironment& variables = {});
  // Any command in any environment: the Windows program under Wine, say.
  DesktopProgram(const QProcessEnvironment& environment, const QStringList& command);
  ~DesktopProgram() { stop(); }
  bool isRunning() const { return m_process.state() == QProcess::Running; }
  // Its exit code once it ends by itself within `timeoutMs`; none while it runs on, or when it crashed.
  std::optional<int> waitForExit(int timeoutMs);
  // Everything it has printed so far.
  QByteArray output() const;
  // Ends the program as a session end would, and gives everything it printed.
  QByteArray stop();
  // Ends the program at once, as a crash or a power cut would (SIGKILL), and gives everything it printed.
  QByteArray kill();

 private:
  QTemporaryDir m_output;
  QProcess m_process;
};

// Whether two colours stand clearly apart, as text from its ground does; antialiasing changes a pixel only a little.
bool clearlyApart(QRgb a, QRgb b);

// The program's window in the stage's session, found, clicked and looked at as a user would: a control by the name
// its accessibility tree gives it (what a screen reader says), and only where the window draws it.
class DesktopWindow {
 public:
  explicit DesktopWindow(DesktopStage& stage) : m_x(stage.x), m_tree(stage.tree) {}
  DesktopWindow(XSession& x, AccessibleTree& tree) : m_x(x), m_tree(tree) {}

  // Waits for the program's window to show; false when it never does.
  bool find();
  // The X server forgets a killed program's window a moment after the program is gone; until then a search would
  // find it instead of the next program's.
  bool waitUntilGone();
  // Waits until the window shows the control named `name` (of `role` when given: "push button", "label"…): in view,
  // at rest, and drawn there, its pixels not one flat colour. False, with a warning telling what shows instead, when
  // it does not within `timeoutMs`.
  bool shows(const QString& name, const QString& role = {}, int timeoutMs = 15000);
  // Where the window shows that control now, in window coordinates; none when it does not.
  std::optional<QRect> placeOf(const QString& name, const QString& role = {}, int timeoutMs = 15000);
  // A real pointer click on the centre of the named control once the window shows it.
  bool click(const QString& name, const QString& role = {}, int timeoutMs = 15000);
  // A real pointer click at a place of the window, then a pause past the transition it may start: for a test that
  // cannot tell when the window is ready for what comes next.
  bool clickAt(const QPoint& at);
  // Turns the mouse wheel down `turns` times over the named control.
  bool scrollDown(const QString& over, int turns);
  bool scrollDownAt(const QPoint& over, int turns) { return m_x.scrollDown(m_id, over.x(), over.y(), turns); }
  QImage grab() { return m_x.grab(m_id); }
  AccessibleTree& tree() { return m_tree; }

 private:
  XSession& m_x;
  AccessibleTree& m_tree;
  QString m_id;
};

// The base of the whole-program test classes: each test function gets a fresh stage (its own X server, buses and
// service), gone after it. A stage that does not start fails the function at once, saying what did not start.
class DesktopSuite : public QObject {
  Q_OBJECT

 protected:
  DesktopStage& stage() { return *m_stage; }

 private slots:
  void init();
  void cleanup();

 private:
  std::unique_ptr<DesktopStage> m_stage;
};

// The names the program's controls go by, as its accessibility tree gives them.
namespace control {
inline const QString kStart = QStringLiteral("Start Timer");
inline const QString kPause = QStringLiteral("Pause");
inline const QString kResume = QStringLiteral("Resume");
inline const QString kStop = QStringLiteral("Stop");
inline const QString kSubmit = QStringLiteral("Submit Timesheet");
inline const QString kPicker = QStringLiteral("Active project");
inline const QString kFirstProject = QStringLiteral("Website Redesign");
inline const QString kButton = QStringLiteral("push button");
// The onboarding's consents by their cards' titles, in the order shown: "Grant <title>" gives one.
inline const QStringList kPermissions{QStringLiteral("Screen Capture"), QStringLiteral("App Usage"),
                                      QStringLiteral("Browser URL Activity"), QStringLiteral("Notifications")};
// The introduction's pages: each one's heading and its button on to the next.
inline const QList<std::pair<QString, QString>> kIntroPages{
    {QStringLiteral("Track time,\neffortlessly"), QStringLiteral("Next")},
    {QStringLiteral("Screenshots show\nyour work"), QStringLiteral("Next")},
    {QStringLiteral("Submit timesheets\nin one click"), QStringLiteral("Show me around")}};
}  // namespace control

// On the home screen: opens the project list and picks its first project, Website Redesign, waiting until the field
// shows it and the list is closed. Returns false (with a warning) when a step does not show.
bool pickFirstProject(DesktopWindow& window);

// From the welcome screen of a clean profile to a running session: the onboarding, the first project picked, Start
// clicked and the start's first sample (its screenshots) at the service. False (with a warning) at the first step
// that does not come.
bool onboardAndStartTracking(DesktopStage& stage, DesktopWindow& window);

// A minute's work in the running session on the home screen, on the day's total where a click changes nothing: ten
// key presses, three clicks and two notches of the wheel, all through XTest; then waits for the sample that closes
// the minute (the session's second screenshot at the service). False when input could not be sent or the sample
// never came.
bool workAMinute(DesktopStage& stage, DesktopWindow& window);
// The same work wherever the pointer is, the first of its clicks already made there.
bool workTheRestOfAMinute(DesktopStage& stage);
// How the activity window holding that minute differs from it ("keyboardStrokes 9, not 10"); empty when its counts
// are that work's.
QString differenceFromAMinuteOfWork(const QJsonObject& activityWindow);

// From the welcome screen of a clean profile through sign-in (the service approves at once), the four consents, the
// introduction, the all-set screen and the monitoring disclosure, to the home screen with its Start button.
// Returns false (with a warning) at the first screen that does not show.
bool walkThroughOnboarding(DesktopWindow& window);
// The same once "Sign in to your account" has been clicked: for a test that has something to answer on the way.
bool walkThroughOnboardingAfterSignIn(DesktopWindow& window);

}  // namespace vantrel::test
