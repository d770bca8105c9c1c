#include "wine_layout.h"

#include "await_task.h"
#include "screens/all_set_screen.h"
#include "screens/home_screen.h"
#include "screens/intro_screen.h"
#include "screens/monitoring_disclosure_screen.h"
#include "screens/permissions_screen.h"
#include "screens/welcome_screen.h"
#include "tracking/tracker_provider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>

namespace vantrel::test {

ScreenLayout::ScreenLayout(QSize windowSize, const ScreenFixture::Options& options) : m_fixture(options) {
  applyTheme();
  m_navigator.resize(windowSize);
  m_navigator.setAnimated(false);
  m_navigator.show();
}

bool ScreenLayout::settle(const std::function<bool()>& done) {
  return QTest::qWaitFor(done, 10000);
}

QPoint ScreenLayout::centreOf(const QString& objectName) {
  auto* widget = m_navigator.top()->findChild<QWidget*>(objectName);
  if (!widget) qFatal("no control named %s", qPrintable(objectName));
  return widget->mapTo(&m_navigator, widget->rect().center());
}

void ScreenLayout::tap(const QString& objectName) {
  auto* widget = m_navigator.top()->findChild<QWidget*>(objectName);
  if (!widget) qFatal("no control named %s", qPrintable(objectName));
  test::tap(widget);
  QCoreApplication::processEvents();
}

namespace laid_out {
namespace {

// The share of pixels that clearly differ: the screens are mostly background, so an average of colours would hide a
// whole different screen, while antialiasing changes only a few pixels a little.
double pictureDifference(const QImage& a, const QImage& b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return 1.0;
  const QImage left = a.convertToFormat(QImage::Format_RGB32);
  const QImage right = b.convertToFormat(QImage::Format_RGB32);
  qint64 differing = 0;
  for (int y = 0; y < left.height(); ++y) {
    const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
    const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
    for (int x = 0; x < left.width(); ++x) {
      if (clearlyApart(l[x], r[x])) ++differing;
    }
  }
  return double(differing) / (left.width() * left.height());
}

bool pickFirstProject(DesktopWindow& window, ScreenLayout& home) {
  const AssignedProjects& mirror = home.fixture().context.projects;
  const auto step = [&window, &home](const char* what) {
    if (waitForScreen(window, home.picture())) return true;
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

bool walkThroughOnboarding(DesktopWindow& window, ScreenLayout& layout) {
  layout.show<WelcomeScreen>();
  if (!waitForScreen(window, layout.picture())) return false;
  window.clickAt(layout.centreOf("signInButton"));

  // Approved at the first poll; three seconds on the signed-in screen, then the permissions.
  auto& permissions = layout.show<PermissionsScreen>();
  if (!waitForScreen(window, layout.picture(), 20000)) return false;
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
      const QPoint over = layout.centreOf("permissionsScroll");
      window.scrollDownAt(over, 15);
      scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
      QThread::msleep(300);
    }
    window.clickAt(layout.centreOf(grant));
    // The layout follows, so the next card is found where the window now shows it.
    awaitTask(layout.fixture().permissions.request(permission));
    QCoreApplication::processEvents();
  }
  window.clickAt(layout.centreOf("continueButton"));

  layout.show<IntroScreen>();
  for (int page = 0; page < IntroScreen::kPages; ++page) window.clickAt(layout.centreOf("introNextButton"));

  layout.show<AllSetScreen>();
  window.clickAt(layout.centreOf("startTrackingButton"));

  layout.show<MonitoringDisclosureScreen>();
  window.clickAt(layout.centreOf("understandButton"));
  return true;
}

}  // namespace

bool waitForScreen(DesktopWindow& window, const QImage& expected, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  double last = 1.0;
  while (clock.elapsed() < timeoutMs) {
    last = pictureDifference(window.grab(), expected);
    if (last < kSameScreen) {
      qInfo("the window matches the expected screen (%.4f of pixels differ)", last);
      return true;
    }
    QThread::msleep(250);
  }
  // Both pictures kept where the failure says, to be looked at.
  const QString shown = QDir::temp().filePath(QStringLiteral("vantrel-window-shown.png"));
  const QString wanted = QDir::temp().filePath(QStringLiteral("vantrel-window-expected.png"));
  window.grab().save(shown);
  expected.save(wanted);
  qWarning("the window still differs from the expected screen by %.3f (%s, %s)", last, qPrintable(shown),
           qPrintable(wanted));
  return false;
}

bool clickBoth(DesktopWindow& window, ScreenLayout& layout, const QString& objectName) {
  const bool clicked = window.clickAt(layout.centreOf(objectName));
  layout.tap(objectName);
  return clicked;
}

std::unique_ptr<ScreenLayout> homeLayout(DevService& service) {
  auto layout = std::make_unique<ScreenLayout>(HomeScreen::kWindowSize, ScreenFixture::Options{service.origin(), true});
  layout->fixture().signIn(service.issueAccessToken());
  layout->show<HomeScreen>();
  AssignedProjects& projects = layout->fixture().context.projects;
  if (!layout->settle([&projects] { return projects.isLoaded(); })) qWarning("the layout's projects never came");
  return layout;
}

std::unique_ptr<ScreenLayout> onboardAndStartTracking(DesktopStage& stage, DesktopWindow& window,
                                                      DevService& layoutService) {
  ScreenLayout onboarding;
  if (!walkThroughOnboarding(window, onboarding)) return nullptr;
  std::unique_ptr<ScreenLayout> home = homeLayout(layoutService);
  if (!pickFirstProject(window, *home) || !clickBoth(window, *home, QStringLiteral("startTimerButton"))) return nullptr;
  if (!stage.receivedScreenshots(1, 20000)) {
    qWarning("the start's first screenshot never came");
    return nullptr;
  }
  return home;
}

bool workAMinute(DesktopStage& stage, DesktopWindow& window, ScreenLayout& home) {
  return window.clickAt(home.centreOf("sessionClock")) && workTheRestOfAMinute(stage);
}

}  // namespace laid_out
}  // namespace vantrel::test
