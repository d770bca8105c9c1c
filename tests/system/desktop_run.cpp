#include "desktop_run.h"

#include "await_task.h"
#include "ends_with_the_test.h"
#include "screens/all_set_screen.h"
#include "screens/home_screen.h"
#include "screens/intro_screen.h"
#include "screens/monitoring_disclosure_screen.h"
#include "screens/permissions_screen.h"
#include "screens/welcome_screen.h"
#include "service_paths.h"
#include "tracking/tracker_provider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>

namespace vantrel::test {

DesktopProgram::DesktopProgram(const XSession& x, const QString& home, const QString& serviceOrigin,
                               const QStringList& launchPrefix)
    : DesktopProgram(x.programEnvironment(home),
                     launchPrefix + QStringList{QStringLiteral(VANTREL_DESKTOP_PATH),
                                                QStringLiteral("--service-origin"), serviceOrigin}) {}

DesktopProgram::DesktopProgram(const QProcessEnvironment& environment, const QStringList& command) {
  m_process.setProcessEnvironment(environment);
  m_process.setProcessChannelMode(QProcess::MergedChannels);
  m_process.setStandardOutputFile(m_output.filePath("output.txt"));
  endWithTheTest(m_process);
  m_process.start(command.first(), command.mid(1));
  // The test runs no event loop that would move the process out of its starting state.
  m_process.waitForStarted(10000);
}

std::optional<int> DesktopProgram::waitForExit(int timeoutMs) {
  if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs)) return std::nullopt;
  if (m_process.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return m_process.exitCode();
}

QByteArray DesktopProgram::output() const {
  QFile output(m_output.filePath("output.txt"));
  return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
}

QByteArray DesktopProgram::stop() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(5000);
  }
  return output();
}

QByteArray DesktopProgram::kill() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  return stop();
}

TrayHost::TrayHost(const XSession& x) {
  m_process.setProcessEnvironment(x.clientEnvironment());
  m_process.setProcessChannelMode(QProcess::ForwardedChannels);
  endWithTheTest(m_process);
  m_process.start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "120",
                             "--heighttype", "pixel", "--height", "32", "--transparent", "false", "--SetDockType",
                             "false", "--SetPartialStrut", "false"});
  m_process.waitForStarted(10000);
}

TrayHost::~TrayHost() {
  m_process.kill();
  m_process.waitForFinished(5000);
}

ScreenLayout::ScreenLayout(QSize windowSize, const ScreenFixture::Options& options) : m_fixture(options) {
  applyTheme();
  m_navigator.resize(windowSize);
  m_navigator.setAnimated(false);
  m_navigator.show();
}

bool ScreenLayout::settle(const std::function<bool()>& done) {
  return QTest::qWaitFor(done, 10000);
}

QPoint ScreenLayout::centreOf(const QString& name) {
  auto* widget = m_navigator.top()->findChild<QWidget*>(name);
  if (!widget) qFatal("no control named %s", qPrintable(name));
  return widget->mapTo(&m_navigator, widget->rect().center());
}

void ScreenLayout::tap(const QString& name) {
  auto* widget = m_navigator.top()->findChild<QWidget*>(name);
  if (!widget) qFatal("no control named %s", qPrintable(name));
  test::tap(widget);
  QCoreApplication::processEvents();
}

double pictureDifference(const QImage& a, const QImage& b) {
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

bool DesktopWindow::find() {
  m_id = m_x.waitForWindow("Vantrel Desktop");
  return !m_id.isEmpty();
}

bool DesktopWindow::waitForScreen(const QImage& expected, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  double last = 1.0;
  while (clock.elapsed() < timeoutMs) {
    last = pictureDifference(grab(), expected);
    if (last < m_sameScreen) {
      qInfo("the window matches the expected screen (%.4f of pixels differ)", last);
      return true;
    }
    QThread::msleep(250);
  }
  // Both pictures kept where the failure says, to be looked at.
  const QString shown = QDir::temp().filePath(QStringLiteral("vantrel-window-shown.png"));
  const QString wanted = QDir::temp().filePath(QStringLiteral("vantrel-window-expected.png"));
  grab().save(shown);
  expected.save(wanted);
  qWarning("the window still differs from the expected screen by %.3f (%s, %s)", last, qPrintable(shown),
           qPrintable(wanted));
  return false;
}

bool DesktopWindow::waitUntilGone() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000) {
    if (m_x.waitForWindow("Vantrel Desktop", 100).isEmpty()) return true;
  }
  return false;
}

bool DesktopWindow::click(const QPoint& at) {
  const bool clicked = m_x.click(m_id, at.x(), at.y());
  QThread::msleep(600);
  return clicked;
}

namespace {

DevService::Options autoApproving() {
  DevService::Options options;
  options.autoApprove = true;
  return options;
}

}  // namespace

DesktopStage::DesktopStage() : service(autoApproving()) {}

QString DesktopStage::problem() const {
  if (!x.isRunning()) return x.errorString();
  if (!tray.isRunning()) return QStringLiteral("trayer did not start");
  if (!service.isRunning()) return service.errorString();
  if (!layoutService.isRunning()) return layoutService.errorString();
  return QString();
}

bool DesktopStage::receivedTracking(const QString& action, int count) {
  return QTest::qWaitFor([&] { return service.journal("/api/v1/me/tracking/" + action).size() >= count; }, 15000);
}

std::unique_ptr<ScreenLayout> DesktopStage::homeLayout() {
  auto layout =
      std::make_unique<ScreenLayout>(HomeScreen::kWindowSize, ScreenFixture::Options{layoutService.origin(), true});
  layout->fixture().signIn(layoutService.issueAccessToken());
  layout->show<HomeScreen>();
  AssignedProjects& projects = layout->fixture().context.projects;
  if (!layout->settle([&projects] { return projects.isLoaded(); })) qWarning("the layout's projects never came");
  return layout;
}

void DesktopSuite::init() {
  m_stage = std::make_unique<DesktopStage>();
  QVERIFY2(m_stage->problem().isEmpty(), qPrintable(m_stage->problem()));
}

void DesktopSuite::cleanup() {
  m_stage.reset();
}

bool clickBoth(DesktopWindow& window, ScreenLayout& layout, const QString& name) {
  const bool clicked = window.click(layout.centreOf(name));
  layout.tap(name);
  return clicked;
}

bool pickFirstProject(DesktopWindow& window, ScreenLayout& home) {
  const AssignedProjects& mirror = home.fixture().context.projects;
  const auto step = [&window, &home](const char* what) {
    if (window.waitForScreen(home.picture())) return true;
    qWarning("the window does not show %s", what);
    return false;
  };
  if (!step("the home screen")) return false;
  if (!clickBoth(window, home, QStringLiteral("projectPicker"))) return false;
  if (!home.settle([&mirror] { return mirror.projects().size() == 4; })) return false;
  if (!step("the open project list")) return false;
  if (!clickBoth(window, home, QStringLiteral("projectRow"))) return false;
  return mirror.selected() && step("the chosen project");
}

std::unique_ptr<ScreenLayout> onboardAndStartTracking(DesktopStage& stage, DesktopWindow& window) {
  ScreenLayout onboarding;
  if (!walkThroughOnboarding(window, onboarding)) return nullptr;
  std::unique_ptr<ScreenLayout> home = stage.homeLayout();
  if (!pickFirstProject(window, *home) || !clickBoth(window, *home, QStringLiteral("startTimerButton"))) return nullptr;
  // The first tick comes at once: a window only as long as the tick took, and a screenshot of every monitor.
  if (!QTest::qWaitFor([&] { return stage.service.journal(kScreenshots).size() >= 1; }, 20000)) {
    qWarning("the start's first screenshot never came");
    return nullptr;
  }
  return home;
}

bool workAMinute(DesktopStage& stage, DesktopWindow& window, ScreenLayout& home) {
  if (!window.click(home.centreOf("sessionClock")) || !stage.x.clickButton(1, 2) ||
      !stage.x.pressKeys(QStringLiteral("shift"), 10) || !stage.x.clickButton(5, 2))
    return false;
  return QTest::qWaitFor([&] { return stage.service.journal(kScreenshots).size() >= 2; }, 75000);
}

QString differenceFromAMinuteOfWork(const QJsonObject& activityWindow) {
  QStringList differences;
  for (const auto& [count, made] : {std::pair{"keyboardStrokes", 10}, {"mouseClicks", 3}, {"mouseScrolls", 2}}) {
    const int counted = activityWindow[QLatin1String(count)].toInt();
    if (counted != made)
      differences << QStringLiteral("%1 %2, not %3").arg(QLatin1String(count)).arg(counted).arg(made);
  }
  return differences.join(QStringLiteral("; "));
}

bool walkThroughOnboarding(DesktopWindow& window, ScreenLayout& layout) {
  layout.show<WelcomeScreen>();
  if (!window.waitForScreen(layout.picture())) return false;
  window.click(layout.centreOf("signInButton"));

  // Approved at the first poll; three seconds on the signed-in screen, then the permissions.
  auto& permissions = layout.show<PermissionsScreen>();
  if (!window.waitForScreen(layout.picture(), 20000)) return false;
  auto* scroll = permissions.findChild<QScrollArea*>("permissionsScroll");
  const QList<std::pair<AppPermission, const char*>> cards{{AppPermission::screenCapture, "screenCapture"},
                                                           {AppPermission::appUsage, "appUsage"},
                                                           {AppPermission::browserUrlActivity, "browserUrlActivity"},
                                                           {AppPermission::notifications, "notifications"}};
  for (const auto& [permission, card] : cards) {
    const QString grant = QString::fromLatin1(card) + "GrantButton";
    QWidget* button = permissions.findChild<QWidget*>(grant);
    if (!button) {
      qWarning("no control named %s", qPrintable(grant));
      return false;
    }
    // A card below the fold: scroll both the window and the layout to the end of the list.
    if (scroll && !scroll->viewport()->rect().contains(button->mapTo(scroll->viewport(), button->rect().center()))) {
      window.scrollDown(layout.centreOf("permissionsScroll"), 15);
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      QThread::msleep(300);
    }
    window.click(layout.centreOf(grant));
    // The layout follows, so the next card is found where the window now shows it.
    awaitTask(layout.fixture().permissions.request(permission));
    QCoreApplication::processEvents();
  }
  window.click(layout.centreOf("continueButton"));

  layout.show<IntroScreen>();
  window.click(layout.centreOf("introNextButton"));
  window.click(layout.centreOf("introNextButton"));
  window.click(layout.centreOf("introNextButton"));

  layout.show<AllSetScreen>();
  window.click(layout.centreOf("startTrackingButton"));

  layout.show<MonitoringDisclosureScreen>();
  window.click(layout.centreOf("understandButton"));
  return true;
}

}  // namespace vantrel::test
