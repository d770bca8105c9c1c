#include "screen_fixture.h"

#include "await_task.h"
#include "composition/app_context.h"
#include "screens/home_screen.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/theme.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace vantrel::test {
namespace {

// Long enough for the local service's answers under a loaded machine.
constexpr int kWait = 10000;

}  // namespace

void applyTheme() {
  static bool applied = false;
  if (applied) return;
  applied = true;
  Theme::apply(*qApp);
}

bool sameColor(const QColor& actual, const QColor& expected, int tolerance) {
  return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance &&
         qAbs(actual.blue() - expected.blue()) <= tolerance;
}

QColor blend(const QColor& under, const QColor& over, double opacity) {
  const auto mix = [opacity](int a, int b) { return qRound(a * (1.0 - opacity) + b * opacity); };
  return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()), mix(under.blue(), over.blue()));
}

bool showUntilFirstFrame(Navigator& navigator) {
  navigator.resize(360, 600);
  navigator.show();
  // The screen may move on (and go) as soon as it has painted.
  const QPointer<Screen> screen = navigator.top();
  return screen && QTest::qWaitFor([&screen] { return !screen || screen->hasPaintedFirstFrame(); });
}

bool showActiveUntilFirstFrame(Navigator& navigator, QSize size) {
  QWidget* window = navigator.window();
  window->resize(size);
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) return false;
  const QPointer<Screen> screen = navigator.top();
  return QTest::qWaitFor([&screen] { return screen && screen->hasPaintedFirstFrame(); }, kWait);
}

bool openHome(Navigator& navigator) {
  if (!navigator.isOnTop<HomeScreen>()) navigator.clearAndShow<HomeScreen>(Transition::None);
  const AssignedProjects& projects = navigator.context().projects;
  return showActiveUntilFirstFrame(navigator, HomeScreen::kWindowSize) &&
         QTest::qWaitFor([&projects] { return projects.isLoaded(); }, kWait);
}

QString topName(const Navigator& navigator) {
  return navigator.top() ? navigator.top()->objectName() : QStringLiteral("none");
}

void tap(QWidget* widget) {
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

}  // namespace vantrel::test
