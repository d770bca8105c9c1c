#include "composition/app_context.h"
#include "screen_fixture.h"
#include "screens/widgets/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using vantrel::Navigator;
using vantrel::Screen;
using vantrel::Transition;
using namespace vantrel::test;

namespace {

// A navigator on display at the window's size, for the tests that look at what is shown.
struct ShownNavigator {
  ShownNavigator() {
    navigator.resize(360, 600);
    navigator.show();
  }
  ScreenFixture fixture;
  Navigator navigator{fixture.context};
};

// Counts how many of each type were built, to show that a refused push builds nothing.
template <int Tag>
class CountedScreen : public Screen {
 public:
  explicit CountedScreen(Navigator& navigator) : Screen(navigator) { ++built; }
  static inline int built = 0;
};
using ScreenA = CountedScreen<0>;
using ScreenB = CountedScreen<1>;
using ScreenC = CountedScreen<2>;

// A screen that waits for an asynchronous step and then navigates, guarded the way every screen guards.
class WaitingScreen : public Screen {
 public:
  using Screen::Screen;

  void start() { continueAfterStep(this); }

 private:
  static QCoro::Task<> continueAfterStep(WaitingScreen* screen) {
    QPointer<WaitingScreen> self(screen);
    co_await screen->context().timers.sleep(1s);
    if (!self || !self->isCurrent()) co_return;
    self->navigator().push<ScreenC>();
  }
};

void deleteRetiredScreens() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The screens a user can see once every transition is over.
QList<Screen*> shownScreens(const Navigator& navigator) {
  QList<Screen*> shown;
  for (Screen* screen : navigator.findChildren<Screen*>(Qt::FindDirectChildrenOnly)) {
    if (screen->isVisibleTo(&navigator)) shown << screen;
  }
  return shown;
}

}  // namespace

class TestNavigator : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  void sameTypeOnTopIsANoOp_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("push") << "push";
    QTest::newRow("replace") << "replace";
    QTest::newRow("replace with a fade") << "replaceWith";
  }

  void sameTypeOnTopIsANoOp() {
    QFETCH(QString, operation);
    ScreenFixture fixture;
    Navigator navigator(fixture.context);
    navigator.clearAndShow<ScreenA>(Transition::None);
    ScreenB* b = navigator.push<ScreenB>();
    const int builtBefore = ScreenB::built;

    const auto run = [&]() -> Screen* {
      if (operation == u"push") return navigator.push<ScreenB>();
      if (operation == u"replace") return navigator.replace<ScreenB>();
      return navigator.replaceWith<ScreenB>(Transition::FadeIn);
    };
    QCOMPARE(run(), nullptr);
    QCOMPARE(ScreenB::built, builtBefore);
    QCOMPARE(navigator.depth(), 2);
    QCOMPARE(navigator.top(), b);
    QVERIFY(b->isCurrent());

    // The same operation with another type does act, and at once.
    Screen* c = operation == u"push" ? static_cast<Screen*>(navigator.push<ScreenC>()) : navigator.replace<ScreenC>();
    QVERIFY(c);
    QCOMPARE(navigator.top(), c);
    QCOMPARE(navigator.depth(), operation == u"push" ? 3 : 2);
    QVERIFY(!b->isCurrent());
  }

  void clearAndShowLeavesOneScreen_data() {
    QTest::addColumn<Transition>("transition");
    QTest::newRow("slide from the right") << Transition::SlideFromRight;
    QTest::newRow("slide from the left") << Transition::SlideFromLeft;
    QTest::newRow("fade in") << Transition::FadeIn;
    QTest::newRow("none") << Transition::None;
  }

  // On a window on display, with the animation running: the stack is already final, the picture follows.
  void clearAndShowLeavesOneScreen() {
    QFETCH(Transition, transition);
    ShownNavigator shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.navigator));
    Navigator& navigator = shown.navigator;
    QPointer<Screen> a = navigator.clearAndShow<ScreenA>(Transition::None);
    QPointer<Screen> b = navigator.push<ScreenB>();
    navigator.finishTransition();
    QPointer<Screen> c = navigator.push<ScreenC>();

    // Clearing shows a fresh screen even when one of its type is on top.
    QPointer<Screen> fresh = navigator.clearAndShow<ScreenC>(transition);
    QVERIFY(fresh && fresh != c);
    QCOMPARE(navigator.stack(), QList<Screen*>{fresh});
    QVERIFY(fresh->isCurrent());
    for (const QPointer<Screen>& old : {a, b, c}) QVERIFY(old && !old->isCurrent());
    QCOMPARE(navigator.isTransitionRunning(), transition != Transition::None);

    navigator.finishTransition();
    deleteRetiredScreens();
    QVERIFY(!a && !b && !c);
    QCOMPARE(shownScreens(navigator), QList<Screen*>{fresh});
    QCOMPARE(fresh->geometry(), navigator.rect());
  }

  void backShowsTheScreenBelow() {
    ShownNavigator shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.navigator));
    Navigator& navigator = shown.navigator;
    Screen* a = navigator.clearAndShow<ScreenA>(Transition::None);
    Screen* b = navigator.push<ScreenB>();
    QPointer<Screen> c = navigator.push<ScreenC>();
    QSignalSpy currentChanged(&navigator, &Navigator::currentChanged);

    QVERIFY(navigator.back());
    QCOMPARE(navigator.stack(), (QList<Screen*>{a, b}));
    QVERIFY(b->isCurrent());
    QVERIFY(!c->isCurrent());
    QCOMPARE(currentChanged.count(), 1);

    navigator.finishTransition();
    deleteRetiredScreens();
    QVERIFY(!c);
    QCOMPARE(shownScreens(navigator), QList<Screen*>{b});

    QVERIFY(navigator.back());
    QVERIFY(a->isCurrent());
    QVERIFY(!navigator.back());
    QCOMPARE(navigator.stack(), QList<Screen*>{a});
  }

  // A second operation while a transition runs settles the first one; nothing is left half-way.
  void navigatingDuringATransitionSettlesIt() {
    ShownNavigator shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.navigator));
    Navigator& navigator = shown.navigator;
    Screen* a = navigator.clearAndShow<ScreenA>(Transition::None);
    Screen* b = navigator.push<ScreenB>();
    QVERIFY(navigator.isTransitionRunning());
    Screen* c = navigator.push<ScreenC>();

    navigator.finishTransition();
    QCOMPARE(navigator.stack(), (QList<Screen*>{a, b, c}));
    QCOMPARE(shownScreens(navigator), QList<Screen*>{c});
    QCOMPARE(c->pos(), QPoint(0, 0));
    QVERIFY(!b->graphicsEffect() && !c->graphicsEffect());
  }

  void guardedStepStopsWhenTheScreenIsNoLongerShown_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("continues");
    QTest::newRow("still shown") << "nothing" << true;
    QTest::newRow("covered by a pushed screen") << "push" << false;
    QTest::newRow("replaced and deleted") << "replace" << false;
    QTest::newRow("stack cleared") << "clear" << false;
  }

  void guardedStepStopsWhenTheScreenIsNoLongerShown() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, continues);
    ScreenFixture fixture;
    Navigator navigator(fixture.context);
    navigator.clearAndShow<ScreenA>(Transition::None);
    navigator.push<WaitingScreen>()->start();

    if (meanwhile == u"push") navigator.push<ScreenB>();
    if (meanwhile == u"replace") navigator.replace<ScreenB>();
    if (meanwhile == u"clear") navigator.clearAndShow<ScreenB>(Transition::FadeIn);
    navigator.finishTransition();
    deleteRetiredScreens();
    const int depthBefore = navigator.depth();

    fixture.time.advance(1s);
    QCOMPARE(navigator.isOnTop<ScreenC>(), continues);
    QCOMPARE(navigator.depth(), continues ? depthBefore + 1 : depthBefore);
  }

  void firstFrameHookRunsOnceAfterPainting() {
    ScreenFixture fixture;
    Navigator navigator(fixture.context);
    navigator.resize(360, 600);
    Screen* screen = navigator.clearAndShow<ScreenA>(Transition::None);
    QSignalSpy painted(screen, &Screen::firstFramePainted);
    QCoreApplication::processEvents();
    QCOMPARE(painted.count(), 0);  // nothing on display yet

    navigator.show();
    QVERIFY(painted.wait());
    QVERIFY(screen->hasPaintedFirstFrame());
    screen->repaint();
    navigator.resize(360, 590);
    QCoreApplication::processEvents();
    QCOMPARE(painted.count(), 1);
  }
};

QTEST_MAIN(TestNavigator)
#include "test_navigator.moc"
