#include "screen_fixture.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/navigator.h"

#include <QTest>

using namespace std::chrono_literals;
using vantrel::MessageBar;
using vantrel::Navigator;
using vantrel::Screen;
using vantrel::Transition;
using namespace vantrel::test;

namespace {

class FirstScreen : public Screen {
 public:
  using Screen::Screen;
};

class SecondScreen : public Screen {
 public:
  using Screen::Screen;
  void fail(const QString& text) { showMessage(text); }
};

}  // namespace

class TestMessageBar : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  void showsOneTextForFourSeconds() {
    VirtualTime time;
    QWidget host;
    host.resize(360, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    MessageBar bar(time, &host);
    QVERIFY(!bar.isVisible());

    bar.showMessage(QStringLiteral("Could not start sign-in"));
    QVERIFY(bar.isVisible());
    QCOMPARE(bar.text(), QStringLiteral("Could not start sign-in"));
    // At the bottom of the host, across its width.
    QVERIFY(host.rect().contains(bar.geometry()));
    QVERIFY(bar.geometry().bottom() > host.height() - 20);
    QVERIFY(bar.width() > host.width() - 40);

    time.advance(3999ms);
    QVERIFY(bar.isVisible());
    time.advance(1ms);
    QVERIFY(!bar.isVisible());
  }

  void aNewTextReplacesTheOldAndGetsItsOwnFourSeconds() {
    VirtualTime time;
    QWidget host;
    host.resize(360, 600);
    host.show();
    MessageBar bar(time, &host);

    bar.showMessage(QStringLiteral("Sign-in timed out"));
    time.advance(3s);
    bar.showMessage(QStringLiteral("Could not reach sign-in service"));
    QCOMPARE(bar.text(), QStringLiteral("Could not reach sign-in service"));
    time.advance(3s);
    QVERIFY(bar.isVisible());
    time.advance(1s);
    QVERIFY(!bar.isVisible());
  }

  // "Show the error, then go back": the bar belongs to the window, not to the screen that leaves.
  void staysOnTopWhileTheUserNavigatesBack() {
    ScreenFixture fixture;
    Navigator navigator(fixture.context);
    navigator.resize(360, 600);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    navigator.clearAndShow<FirstScreen>(Transition::None);
    navigator.push<SecondScreen>()->fail(QStringLiteral("Sign-in did not complete"));
    navigator.back();
    navigator.finishTransition();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    MessageBar* bar = navigator.messageBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->text(), QStringLiteral("Sign-in did not complete"));
    QWidget* atBar = navigator.childAt(bar->geometry().center());
    QVERIFY(atBar == bar || bar->isAncestorOf(atBar));

    fixture.time.advance(MessageBar::kShowFor);
    QVERIFY(!bar->isVisible());
  }
};

QTEST_MAIN(TestMessageBar)
#include "test_message_bar.moc"
