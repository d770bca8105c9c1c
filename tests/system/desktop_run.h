#pragma once

#include "dev_service.h"
#include "screen_fixture.h"
#include "screens/widgets/navigator.h"
#include "x_session.h"

#include <QCoreApplication>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel::test {

// One run of vantrel_desktop in an X session, in the home folder it is given: two runs given one home are two starts
// by one user. What it prints goes to a file outside that folder: the test does not run an event loop that would
// drain a pipe, and a full pipe would stop the program at its next log line.
class DesktopProgram {
 public:
  // `launchPrefix` starts the program through another one that then runs it in its place, for example
  // {"unshare", "-rn"}: a network of its own with nothing but a loopback that is down, so it is offline.
  DesktopProgram(const XSession& x, const QString& home, const QString& serviceOrigin,
                 const QStringList& launchPrefix = {});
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

// A panel at the bottom right of the screen with an X11 system tray, as lightweight desktops have (trayer).
class TrayHost {
 public:
  explicit TrayHost(const XSession& x);
  ~TrayHost();
  bool isRunning() const { return m_process.state() == QProcess::Running; }

 private:
  QProcess m_process;
};

// The screens laid out offscreen exactly as the window shows them, so that a test knows where a named control sits
// and what the window should look like. A layout of the home screen needs the projects the window shows: give it a
// service of its own with the same seed (its taps send requests there, not to the service under test).
class ScreenLayout {
 public:
  explicit ScreenLayout(QSize windowSize = QSize(360, 600), const ScreenFixture::Options& options = {});

  template <class S>
  S& show() {
    S* screen = m_navigator.clearAndShow<S>(Transition::None);
    QCoreApplication::processEvents();
    return *screen;
  }
  // Lets the layout's screens work (first frames, requests) until `done` holds; false after 10 s.
  bool settle(const std::function<bool()>& done);
  QImage picture() { return m_navigator.grab().toImage(); }
  // The centre of a named control, in window coordinates.
  QPoint centreOf(const QString& name);
  // Taps the named control in the layout as the test taps it in the window, so that the layout follows.
  void tap(const QString& name);
  ScreenFixture& fixture() { return m_fixture; }

 private:
  ScreenFixture m_fixture;
  Navigator m_navigator{m_fixture.context};
};

// The share of pixels that clearly differ: the screens are mostly background, so an average of colours would hide a
// whole different screen, while antialiasing changes only a few pixels a little.
double pictureDifference(const QImage& a, const QImage& b);

// The program's window in the session, clicked and looked at as a user would.
class DesktopWindow {
 public:
  static constexpr double kSameScreen = 0.01;  // share of pixels a frame may differ in from the layout it shows
  // The Windows program draws its text with Windows' font engine (under Wine, its GDI): the same glyphs set a
  // pixel or so apart from the layouts', so every line of text differs at its edges.
  static constexpr double kSameScreenOtherFontEngine = 0.05;

  explicit DesktopWindow(XSession& x, double sameScreen = kSameScreen) : m_x(x), m_sameScreen(sameScreen) {}

  // Waits for the program's window to show; false when it never does.
  bool find();
  // Waits until the window shows what the layout shows.
  bool waitForScreen(const QImage& expected, int timeoutMs = 15000);
  // The X server forgets a killed program's window a moment after the program is gone; until then a search would
  // find it instead of the next program's.
  bool waitUntilGone();
  // A real pointer click, then a pause past the transition it starts.
  bool click(const QPoint& at);
  bool scrollDown(const QPoint& over, int turns) { return m_x.scrollDown(m_id, over.x(), over.y(), turns); }
  QImage grab() { return m_x.grab(m_id); }

 private:
  XSession& m_x;
  double m_sameScreen;
  QString m_id;
};

// What each whole-program test starts from: its own X server with a tray in a panel, a service that approves every
// sign-in at once, and a second service with the same seed for the home screen's layout (what the layout loads and
// taps goes there).
struct DesktopStage {
  DesktopStage();

  // Empty when all three run; else what did not start.
  QString problem() const;
  // The home screen as a user with the seed projects sees it, at its window size, once the projects are in.
  std::unique_ptr<ScreenLayout> homeLayout();
  // Waits up to 15 s until the service has received `count` requests to a tracking action ("start", "pause"…).
  bool receivedTracking(const QString& action, int count = 1);

  XSession x;
  TrayHost tray{x};
  DevService service;
  DevService layoutService;
};

// The base of the whole-program test classes: each test function gets a fresh stage (its own X server and services),
// gone after it. A stage that does not start fails the function at once, saying what did not start.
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

// Clicks the named control in the window and taps it in the layout, so that the layout shows what comes next.
bool clickBoth(DesktopWindow& window, ScreenLayout& layout, const QString& name);

// On the home screen (the stage's homeLayout()): opens the project list and picks its first project, Website
// Redesign, waiting until the window shows each step as the layout does. Returns false (with a warning) when a step
// does not show.
bool pickFirstProject(DesktopWindow& window, ScreenLayout& home);

// From the welcome screen of a clean profile to a running session: the onboarding, the first project picked, Start
// clicked and the start's first sample (its screenshots) at the service. Gives the home screen's layout, which follows
// the window from there; none (with a warning) at the first step that does not come.
std::unique_ptr<ScreenLayout> onboardAndStartTracking(DesktopStage& stage, DesktopWindow& window);

// A minute's work in the running session on the home screen, on the clock's digits where a click changes nothing:
// ten key presses, three clicks and two notches of the wheel, all through XTest; then waits for the sample that
// closes the minute (the session's second screenshot at the service). False when input could not be sent or the
// sample never came.
bool workAMinute(DesktopStage& stage, DesktopWindow& window, ScreenLayout& home);
// How the activity window holding that minute differs from it ("keyboardStrokes 9, not 10"); empty when its counts
// are that work's.
QString differenceFromAMinuteOfWork(const QJsonObject& activityWindow);

// From the welcome screen of a clean profile through sign-in (the service approves at once), the four consents, the
// introduction, the all-set screen and the monitoring disclosure, to the moment the home screen is asked for.
// Returns false (with a warning) at the first screen that does not show.
bool walkThroughOnboarding(DesktopWindow& window, ScreenLayout& layout);

}  // namespace vantrel::test
