// The real program under a private X server, closed the way a window manager asks a window to close (a
// WM_DELETE_WINDOW client message; Xvfb runs no window manager, so the test sends it itself), at random moments
// on the screens a user passes through. Every first request must end the program, with exit code 0.
//
// The moments are random on purpose: a close lands in the middle of a transition, a request or a timer as often
// as between them. The seed is printed, so a failing sequence can be replayed with VANTREL_CLOSE_SEED.
#include "close_request.h"
#include "dev_service.h"
#include "screen_fixture.h"
#include "screens/permissions_screen.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/navigator.h"
#include "x_session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vantrel;
using test::DevService;
using test::XSession;

namespace {

constexpr int kRunsPerMoment = 4;
constexpr int kExitDeadlineMs = 5000;

enum class Moment { WindowAppears, OnWelcome, SigningIn, Granting };

// Where a named control of a screen sits in the window, from the same screen laid out offscreen.
template <class S>
QPoint centreOf(const char* name) {
  test::ScreenFixture fixture;
  Navigator navigator(fixture.context);
  navigator.resize(360, 600);
  navigator.setAnimated(false);
  navigator.show();
  S* screen = navigator.clearAndShow<S>(Transition::None);
  QCoreApplication::processEvents();
  auto* control = screen->template findChild<QWidget*>(QLatin1String(name));
  if (!control) qFatal("no control named %s", name);
  return control->mapTo(&navigator, control->rect().center());
}

}  // namespace

Q_DECLARE_METATYPE(Moment)

class TestCloseRequest : public QObject {
  Q_OBJECT

  std::unique_ptr<XSession> m_x;
  std::unique_ptr<test::CloseRequester> m_closer;
  std::unique_ptr<DevService> m_service;
  QRandomGenerator m_random;
  QPoint m_signIn;
  QPoint m_firstGrant;

  void sleepMs(int ms) { QThread::msleep(ms); }
  int randomMs(int upTo) { return int(m_random.bounded(upTo + 1)); }
  bool click(const QString& window, QPoint at) { return m_x->click(window, at.x(), at.y()); }

 private slots:
  void initTestCase() {
    test::applyTheme();
    const quint32 seed = qEnvironmentVariableIsSet("VANTREL_CLOSE_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VANTREL_CLOSE_SEED"))
                             : QRandomGenerator::system()->generate();
    qInfo("VANTREL_CLOSE_SEED=%u", seed);
    m_random.seed(seed);
    m_x = std::make_unique<XSession>();
    QVERIFY2(m_x->isRunning(), qPrintable(m_x->errorString()));
    m_closer = std::make_unique<test::CloseRequester>(m_x->display());
    QVERIFY2(m_closer->isConnected(), "the X server does not accept connections");
    DevService::Options options;
    options.autoApprove = true;
    m_service = std::make_unique<DevService>(options);
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
    m_signIn = centreOf<WelcomeScreen>("signInButton");
    m_firstGrant = centreOf<PermissionsScreen>("screenCaptureGrantButton");
  }
  void cleanupTestCase() {
    m_service.reset();
    m_closer.reset();
    m_x.reset();
  }

  void theFirstRequestEndsTheProgram_data() {
    QTest::addColumn<Moment>("moment");
    QTest::newRow("as the window appears") << Moment::WindowAppears;
    QTest::newRow("on the welcome screen") << Moment::OnWelcome;
    QTest::newRow("while signing in (waiting, signed in, permissions)") << Moment::SigningIn;
    QTest::newRow("while a consent is being granted") << Moment::Granting;
  }

  void theFirstRequestEndsTheProgram() {
    QFETCH(Moment, moment);
    for (int run = 0; run < kRunsPerMoment; ++run) {
      QVERIFY(m_service->reset());
      QTemporaryDir home;
      QProcess program;
      program.setProcessEnvironment(m_x->programEnvironment(home.path()));
      program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      program.setStandardOutputFile(QProcess::nullDevice());
      program.start(QStringLiteral(VANTREL_DESKTOP_PATH), {QStringLiteral("--service-origin"), m_service->origin()});
      QVERIFY(program.waitForStarted());

      const QString window = m_x->waitForWindow(QStringLiteral("Vantrel Desktop"));
      QVERIFY2(!window.isEmpty(), "the window never showed");
      int wait = 0;
      switch (moment) {
        case Moment::WindowAppears:
          break;
        case Moment::OnWelcome:
          wait = randomMs(1500);
          break;
        case Moment::SigningIn:
          sleepMs(800);
          QVERIFY(click(window, m_signIn));
          // Approved at the first poll; the permissions come 3 s later.
          wait = randomMs(4500);
          break;
        case Moment::Granting:
          sleepMs(800);
          QVERIFY(click(window, m_signIn));
          sleepMs(4500);
          QVERIFY(click(window, m_firstGrant));
          wait = randomMs(300);
          break;
      }
      sleepMs(wait);
      QVERIFY(m_closer->requestClose(window));

      QElapsedTimer closing;
      closing.start();
      const bool ended = program.waitForFinished(kExitDeadlineMs);
      if (!ended) program.kill();
      QVERIFY2(ended, qPrintable(QStringLiteral("run %1: still running %2 ms after a close request sent %3 ms in")
                                     .arg(run)
                                     .arg(closing.elapsed())
                                     .arg(wait)));
      QCOMPARE(program.exitStatus(), QProcess::NormalExit);
      QCOMPARE(program.exitCode(), 0);
    }
  }
};

QTEST_MAIN(TestCloseRequest)
#include "test_close_request.moc"
