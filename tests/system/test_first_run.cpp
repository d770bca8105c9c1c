// The real program under a private X server, against the local service, driven only by real
// pointer events: from a clean profile through sign-in and onboarding to the home screen, and on
// the next start straight to the home screen.
//
// Where to click comes from the same screens laid out offscreen at the window's size, found by
// their objectNames; which screen is showing is told by comparing the window with that layout.
#include "await_task.h"
#include "dev_service.h"
#include "screen_fixture.h"
#include "screens/all_set_screen.h"
#include "screens/home_screen.h"
#include "screens/intro_screen.h"
#include "screens/monitoring_disclosure_screen.h"
#include "screens/permissions_screen.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/navigator.h"
#include "x_session.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vantrel;
using test::DevService;
using test::XSession;

namespace {

constexpr double kSameScreen = 0.01;  // share of pixels a frame may differ in from the layout it shows

// The screens laid out offscreen exactly as the window shows them.
class Layout {
 public:
  Layout() {
    test::applyTheme();
    m_navigator.resize(360, 600);
    m_navigator.setAnimated(false);
    m_navigator.show();
  }

  template <class S>
  S& show() {
    S* screen = m_navigator.clearAndShow<S>(Transition::None);
    QCoreApplication::processEvents();
    return *screen;
  }
  QImage picture() { return m_navigator.grab().toImage(); }
  // The centre of a named control, in window coordinates.
  QPoint centreOf(const QString& name) {
    auto* widget = m_navigator.top()->findChild<QWidget*>(name);
    if (!widget) qFatal("no control named %s", qPrintable(name));
    return widget->mapTo(&m_navigator, widget->rect().center());
  }
  test::ScreenFixture& fixture() { return m_fixture; }

 private:
  test::ScreenFixture m_fixture;
  Navigator m_navigator{m_fixture.context};
};

// The share of pixels that clearly differ: the screens are mostly background, so an average of
// colours would hide a whole different screen, while antialiasing changes only a few pixels a little.
double difference(const QImage& a, const QImage& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return 1.0;
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int y = 0; y < left.height(); ++y) {
    const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
    const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
    for (int x = 0; x < left.width(); ++x) {
      const int most = std::max({std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                 std::abs(qBlue(l[x]) - qBlue(r[x]))});
      if (most > 64) ++differing;
    }
  }
  return double(differing) / (left.width() * left.height());
}

// One run of vantrel_desktop in the session, with its own home folder. What it prints goes to a file
// outside that folder: the test does not run an event loop that would drain a pipe, and a full pipe
// would stop the program at its next log line.
class Program {
 public:
  Program(const XSession& x, const QString& home, const QString& serviceOrigin) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", x.display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("HOME", home);
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_RUNTIME_DIR", home + "/runtime");
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_output.filePath("output.txt"));
    m_process.start(QStringLiteral(VANTREL_DESKTOP_PATH), {QStringLiteral("--service-origin"), serviceOrigin});
    // The test runs no event loop that would move the process out of its starting state.
    m_process.waitForStarted(10000);
  }
  ~Program() { stop(); }
  bool isRunning() const { return m_process.state() == QProcess::Running; }
  // Ends the program as a session end would, and gives everything it printed.
  QByteArray stop() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.terminate();
      if (!m_process.waitForFinished(5000)) m_process.kill();
      m_process.waitForFinished(5000);
    }
    QFile output(m_output.filePath("output.txt"));
    return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
  }

 private:
  QTemporaryDir m_output;
  QProcess m_process;
};

// Every file under the folder, read whole.
QByteArray allFilesUnder(const QString& folder) {
  QByteArray contents;
  QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile file(files.next());
    if (file.open(QIODevice::ReadOnly)) contents += file.readAll();
  }
  return contents;
}

}  // namespace

class TestFirstRun : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<XSession> m_session;
  std::unique_ptr<DevService> m_service;
  QString m_window;

  // Waits until the window shows what the layout shows.
  bool waitForScreen(const QImage& expected, int timeoutMs = 15000) {
    QElapsedTimer clock;
    clock.start();
    double last = 1.0;
    while (clock.elapsed() < timeoutMs) {
      last = difference(m_session->grab(m_window), expected);
      if (last < kSameScreen) {
        qInfo("the window matches the expected screen (%.4f of pixels differ)", last);
        return true;
      }
      QThread::msleep(250);
    }
    qWarning("the window still differs from the expected screen by %.3f", last);
    return false;
  }

  // The X server forgets a killed program's window a moment after the program is gone; until then a search
  // would find it instead of the next program's.
  bool waitUntilNoWindow() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      if (m_session->waitForWindow("Vantrel Desktop", 100).isEmpty()) return true;
    }
    return false;
  }

  void click(const QPoint& at) {
    QVERIFY(m_session->click(m_window, at.x(), at.y()));
    QThread::msleep(600);  // past the transition the click starts
  }

 private slots:
  // Each test: its own X server, and a service that approves every sign-in at once.
  void init() {
    m_session = std::make_unique<XSession>();
    QVERIFY2(m_session->isRunning(), qPrintable(m_session->errorString()));
    DevService::Options options;
    options.autoApprove = true;
    m_service = std::make_unique<DevService>(options);
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
  }
  void cleanup() {
    m_service.reset();
    m_session.reset();
  }

  void fromACleanProfileToTheHomeScreen() {
    XSession& x = *m_session;
    DevService& service = *m_service;
    QTemporaryDir home;
    Layout layout;

    {
      Program first(x, home.path(), service.origin());
      m_window = x.waitForWindow("Vantrel Desktop");
      QVERIFY2(!m_window.isEmpty(), "the window never showed");

      layout.show<WelcomeScreen>();
      const QImage welcome = layout.picture();
      QVERIFY(waitForScreen(welcome));
      click(layout.centreOf("signInButton"));

      // Approved at the first poll; three seconds on the signed-in screen, then the permissions.
      auto& permissions = layout.show<PermissionsScreen>();
      const QImage permissionsPicture = layout.picture();
      QVERIFY(waitForScreen(permissionsPicture, 20000));
      auto* scroll = permissions.findChild<QScrollArea*>("permissionsScroll");
      const QList<std::pair<AppPermission, const char*>> cards{
          {AppPermission::screenCapture, "screenCapture"},
          {AppPermission::appUsage, "appUsage"},
          {AppPermission::browserUrlActivity, "browserUrlActivity"},
          {AppPermission::notifications, "notifications"}};
      for (const auto& [permission, card] : cards) {
        const QString grant = QString::fromLatin1(card) + "GrantButton";
        QWidget* button = permissions.findChild<QWidget*>(grant);
        QVERIFY2(button, qPrintable(grant));
        // A card below the fold: scroll both the window and the layout to the end of the list.
        if (scroll &&
            !scroll->viewport()->rect().contains(button->mapTo(scroll->viewport(), button->rect().center()))) {
          const QPoint over = layout.centreOf("permissionsScroll");
          QVERIFY(x.scrollDown(m_window, over.x(), over.y(), 15));
          scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
          QThread::msleep(300);
        }
        click(layout.centreOf(grant));
        // The layout follows, so the next card is found where the window now shows it.
        test::awaitTask(layout.fixture().permissions.request(permission));
        QCoreApplication::processEvents();
      }
      click(layout.centreOf("continueButton"));

      layout.show<IntroScreen>();
      click(layout.centreOf("introNextButton"));
      click(layout.centreOf("introNextButton"));
      click(layout.centreOf("introNextButton"));

      layout.show<AllSetScreen>();
      click(layout.centreOf("startTrackingButton"));

      layout.show<MonitoringDisclosureScreen>();
      click(layout.centreOf("understandButton"));

      layout.show<HomeScreen>();
      // The comparison must be able to tell the screens apart for the checks above to mean anything.
      qInfo("home vs welcome %.4f, home vs permissions %.4f", difference(layout.picture(), welcome),
            difference(layout.picture(), permissionsPicture));
      QVERIFY(difference(layout.picture(), welcome) > 2 * kSameScreen);
      QVERIFY(difference(layout.picture(), permissionsPicture) > 2 * kSameScreen);
      QVERIFY(waitForScreen(layout.picture()));
    }

    QFile prefs(home.filePath("data/Vantrel/Vantrel/vantrel_prefs.json"));
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(prefs.readAll()).object();
    prefs.close();
    for (const char* key : {"vantrel.access_token", "vantrel.token_expiry", "vantrel.perm_screen_capture_windows",
                            "vantrel.perm_app_usage_windows", "vantrel.perm_browser_url_activity_windows",
                            "vantrel.perm_notifications_windows", "vantrel.monitoring_info_seen"}) {
      QVERIFY2(stored.contains(key), key);
    }

    // The next start knows the user and every consent: the profile is loaded and the home screen shows.
    QVERIFY(service.clearJournal());
    QVERIFY(waitUntilNoWindow());
    {
      Program second(x, home.path(), service.origin());
      m_window = x.waitForWindow("Vantrel Desktop");
      QVERIFY2(!m_window.isEmpty(), "the window never showed");
      QVERIFY(waitForScreen(layout.picture()));
      QCOMPARE(service.journal("/api/v1/users/me").size(), 1);
      QCOMPARE(service.journal("/api/v1/auth/desktop/init").size(), 0);
    }
  }

  // Answers one stray byte away from JSON, carrying tokens, to the sign-in's polls and to the next start's profile
  // request: the program goes on (a malformed poll counts as a failed one, the next good answer signs in; a
  // malformed profile keeps the sign-in) and no part of those tokens reaches its output or its data folder.
  void malformedRepliesCarryingTokensLeaveNoTrace() {
    XSession& x = *m_session;
    DevService& service = *m_service;
    const QString leakedAccess = service.issueAccessToken();
    const QString leakedRefresh = service.issueRefreshToken();
    DevService::Answer malformed;
    malformed.status = 200;
    malformed.rawBody = "{\"success\":true,\"data\":{\"status\":\"approved\",\"accessToken\":\"" +
                        leakedAccess.toUtf8() + "\",\"refreshToken\":\"" + leakedRefresh.toUtf8() + "\"}}x";
    QVERIFY(service.script("/api/v1/auth/desktop/poll", malformed, 2));
    QVERIFY(service.script("/api/v1/users/me", malformed));
    QTemporaryDir home;
    Layout layout;

    QByteArray output;
    {
      Program program(x, home.path(), service.origin());
      m_window = x.waitForWindow("Vantrel Desktop");
      QVERIFY2(!m_window.isEmpty(), "the window never showed");
      layout.show<WelcomeScreen>();
      QVERIFY(waitForScreen(layout.picture()));
      click(layout.centreOf("signInButton"));
      layout.show<PermissionsScreen>();
      QVERIFY(waitForScreen(layout.picture(), 30000));
      QVERIFY(program.isRunning());
      QCOMPARE(service.journal("/api/v1/auth/desktop/poll").size(), 3);
      output += program.stop();
    }
    QVERIFY2(output.contains("Poll error: "), output.constData());
    QVERIFY(waitUntilNoWindow());
    // The next start meets a malformed profile: not a refusal of the sign-in, so it is kept.
    {
      Program program(x, home.path(), service.origin());
      m_window = x.waitForWindow("Vantrel Desktop");
      QVERIFY2(!m_window.isEmpty(), "the window never showed");
      QVERIFY(waitForScreen(layout.picture()));
      QVERIFY(program.isRunning());
      QCOMPARE(service.journal("/api/v1/users/me").size(), 1);
      output += program.stop();
    }

    const QByteArray stored = allFilesUnder(home.path());
    QVERIFY(stored.contains("vantrel.access_token"));
    for (const QString& token : {leakedAccess, leakedRefresh}) {
      // Any 12 bytes in a row of a token, anywhere.
      const QByteArray bytes = token.toUtf8();
      for (qsizetype at = 0; at + 12 <= bytes.size(); at += 6) {
        QVERIFY2(!output.contains(bytes.mid(at, 12)),
                 bytes.mid(at, 12).prepend("the output shows part of a token: ").constData());
        QVERIFY2(!stored.contains(bytes.mid(at, 12)),
                 bytes.mid(at, 12).prepend("the data folder holds part of a token: ").constData());
      }
    }
  }

  // A run-time origin sends the user's tokens wherever it points: the program takes one on this machine only.
  void aServiceOriginOnAnotherHostIsRefused() {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VANTREL_DESKTOP_PATH), {QStringLiteral("--service-origin=https://api.example.com")});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(program.readAllStandardError().contains("only an http(s) origin on this machine"), "no clear message");
  }
};

QTEST_MAIN(TestFirstRun)
#include "test_first_run.moc"
