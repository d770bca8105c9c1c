#pragma once

#include "desktop_run.h"
#include "screen_fixture.h"
#include "screens/widgets/navigator.h"

#include <QCoreApplication>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace vantrel::test {

// The Windows program under Wine publishes no accessibility tree here (Qt speaks UI Automation on Windows, and
// nothing on this machine reads it), so its test finds where a control sits, and what the window should look like,
// from the same screens laid out offscreen at the window's size. Only that test uses this; the Linux program's tests
// read its accessibility tree instead (DesktopWindow).
//
// A layout of the home screen needs the projects the window shows: give it a service of its own with the same seed
// (its taps send requests there, not to the service under test).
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
  QPoint centreOf(const QString& objectName);
  // Taps the named control in the layout as the test taps it in the window, so that the layout follows.
  void tap(const QString& objectName);
  ScreenFixture& fixture() { return m_fixture; }

 private:
  ScreenFixture m_fixture;
  Navigator m_navigator{m_fixture.context};
};

namespace laid_out {

// The Windows program draws its text with Windows' font engine (under Wine, its GDI): the same glyphs set a pixel or
// so apart from the layouts', so every line of text differs at its edges. The share of pixels a frame may differ in.
constexpr double kSameScreen = 0.05;

// Waits until the window shows what the layout shows.
bool waitForScreen(DesktopWindow& window, const QImage& expected, int timeoutMs = 15000);
// Clicks the named control in the window and taps it in the layout, so that the layout shows what comes next.
bool clickBoth(DesktopWindow& window, ScreenLayout& layout, const QString& objectName);
// The home screen as a user with the seed projects sees it, laid out against `service`, once the projects are in.
std::unique_ptr<ScreenLayout> homeLayout(DevService& service);
// As the functions of the same names in desktop_run.h, by the layouts: the onboarding, then the first project picked
// and Start clicked, to the start's first screenshot at the stage's service. Gives the home screen's layout.
std::unique_ptr<ScreenLayout> onboardAndStartTracking(DesktopStage& stage, DesktopWindow& window,
                                                      DevService& layoutService);
bool workAMinute(DesktopStage& stage, DesktopWindow& window, ScreenLayout& home);

}  // namespace laid_out
}  // namespace vantrel::test
