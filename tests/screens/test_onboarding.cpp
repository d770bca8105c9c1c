#include "await_task.h"
#include "fake_native_side.h"
#include "log_capture.h"
#include "screen_fixture.h"
#include "screens/all_set_screen.h"
#include "screens/home_screen.h"
#include "screens/intro_screen.h"
#include "screens/monitoring_disclosure_screen.h"
#include "screens/monitoring_info_flag.h"
#include "screens/permission_card.h"
#include "screens/permissions_screen.h"
#include "screens/root_view.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/page_view.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/step_indicator.h"

#include <QLabel>
#include <QTest>
#include <QWheelEvent>

using namespace vantrel;
using namespace vantrel::test;

Q_DECLARE_METATYPE(vantrel::AppPermission)

namespace {

// The app somewhere in onboarding, with a preferences store of its own, the navigator shown and animating.
struct Onboarding {
  explicit Onboarding(bool store = true) : app({QString(), store}) {}

  // Shows a stack of screens, bottom first, and waits for the top one's first frame.
  template <class First, class... Rest>
  bool open() {
    navigator.clearAndShow<First>(Transition::None);
    (navigator.push<Rest>(), ...);
    navigator.finishTransition();
    return showUntilFirstFrame(navigator);
  }

  template <class T = AppButton>
  T* find(const QString& name) const {
    return navigator.top() ? navigator.top()->findChild<T*>(name) : nullptr;
  }
  IntroScreen* intro() const { return qobject_cast<IntroScreen*>(navigator.top()); }
  QString nextLabel() const { return find(QStringLiteral("introNextButton"))->text(); }
  int introPage() const { return intro()->pages()->currentIndex(); }

  void seeDisclosure() { awaitTask(app.storage.setBool(MonitoringInfoFlag::kKey, true)); }
  // The flag as the next start will read it from the file.
  bool disclosureSeenOnDisk() {
    StorageService reread(app.paths);
    awaitTask(reread.init());
    return MonitoringInfoFlag::seen(reread);
  }

  ScreenFixture app;
  Navigator navigator{app.context};
};

// A drag on the page on display (its title), as far as `share` of the width; negative moves to the left.
void dragPages(PageView* pages, qreal share) {
  QWidget* grabbed = pages->page(pages->currentIndex())->findChildren<Paragraph*>().value(0);
  QVERIFY(grabbed);
  const QPoint start = pages->rect().center();
  const QPoint end = start + QPoint(qRound(share * pages->width()), 0);
  QTest::mousePress(grabbed, Qt::LeftButton, {}, grabbed->mapFrom(pages, start));
  for (int step = 1; step <= 4; ++step) {
    const QPoint at = start + (end - start) * step / 4;
    QTest::mouseMove(grabbed, grabbed->mapFrom(pages, at));
  }
  QTest::mouseRelease(grabbed, Qt::LeftButton, {}, grabbed->mapFrom(pages, end));
}

// One horizontal wheel event from a touchpad at a given moment.
void swipe(PageView* pages, int angleX, quint64 at, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
  const QPointF centre = QRectF(pages->rect()).center();
  QWheelEvent event(centre, pages->mapToGlobal(centre), QPoint(), QPoint(angleX, 0), Qt::NoButton, Qt::NoModifier,
                    phase, false);
  event.setTimestamp(at);
  QApplication::sendEvent(pages, &event);
}

}  // namespace

class TestOnboarding : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { applyTheme(); }

  void grantingEveryConsentClearsTheWarning() {
    Onboarding onboarding;
    QVERIFY(onboarding.open<PermissionsScreen>());
    auto* warning = onboarding.find<QLabel>(QStringLiteral("permissionsWarning"));
    QVERIFY(warning->isVisibleTo(onboarding.navigator.top()));
    QCOMPARE(warning->text(), QStringLiteral("Some features will be limited without required permissions"));

    for (AppPermission permission : allPermissions()) {
      const QString name = PermissionCard::nameOf(permission);
      auto* card = onboarding.find<PermissionCard>(name + u"Card");
      QVERIFY(card->grantButton()->isVisibleTo(card));
      QVERIFY(!card->checkMark()->isVisibleTo(card));
      tap(card->grantButton());
      QTRY_VERIFY(onboarding.app.permissions.isGranted(permission));
      QVERIFY(!card->grantButton()->isVisibleTo(card));
      QVERIFY(card->checkMark()->isVisibleTo(card));
      QCOMPARE(card->borderColor(), QColor(0x2B, 0xD1, 0x7E, 0x80));
      // The warning goes with the last consent, not before.
      QCOMPARE(warning->isVisibleTo(onboarding.navigator.top()), !onboarding.app.permissions.allRequiredGranted());
    }
    QVERIFY(!warning->isVisibleTo(onboarding.navigator.top()));
    QVERIFY(onboarding.find(QStringLiteral("continueButton"))->acceptsTaps());

    StorageService reread(onboarding.app.paths);
    awaitTask(reread.init());
    for (AppPermission permission : allPermissions()) {
      QCOMPARE(reread.getBool(PermissionService::flagKey(permission)), std::optional<bool>(true));
    }
  }

  // What ends a card changes with its consent (button, spinner, check mark); its height never does, so the cards
  // below stay where the pointer is about to grant the next one.
  void aCardKeepsItsHeightThroughGranting_data() {
    QTest::addColumn<AppPermission>("permission");
    for (AppPermission permission : allPermissions()) {
      QTest::newRow(qPrintable(PermissionCard::nameOf(permission))) << permission;
    }
  }

  void aCardKeepsItsHeightThroughGranting() {
    QFETCH(AppPermission, permission);
    Onboarding onboarding;
    QVERIFY(onboarding.open<PermissionsScreen>());
    auto* card = onboarding.find<PermissionCard>(PermissionCard::nameOf(permission) + u"Card");
    auto* continueButton = onboarding.find(QStringLiteral("continueButton"));
    const auto settle = [] {
      for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    const auto bottom = [card] { return card->mapTo(card->window(), QPoint(0, card->height())).y(); };
    const int height = card->height();
    const int edge = bottom();
    const QRect continueAt = continueButton->geometry();

    tap(card->grantButton());
    QVERIFY(card->grantButton()->isLoading());
    settle();
    QCOMPARE(card->height(), height);

    QTRY_VERIFY(onboarding.app.permissions.isGranted(permission));
    settle();
    QVERIFY(card->checkMark()->isVisibleTo(card));
    QCOMPARE(card->height(), height);
    QCOMPARE(bottom(), edge);
    QCOMPARE(continueButton->geometry(), continueAt);
  }

  void grantPressedTwiceRecordsOnce() {
    Onboarding onboarding;
    QVERIFY(onboarding.open<PermissionsScreen>());
    LogCapture logs;
    AppButton* grant = onboarding.find(QStringLiteral("appUsageGrantButton"));

    tap(grant);
    QVERIFY(grant->isLoading());
    QVERIFY(!grant->acceptsTaps());
    tap(grant);
    QTRY_VERIFY(onboarding.app.permissions.isGranted(AppPermission::appUsage));

    QCOMPARE(logs.count(QStringLiteral("permission request for AppPermission.appUsage initiated")), 1);
    QCOMPARE(logs.records().size(), size_t(1));
    QVERIFY(!onboarding.app.permissions.isGranted(AppPermission::screenCapture));
  }

  // Two ways onward ("Continue" on the permissions screen, which never waits for consents, and "Start tracking"
  // at the end of the introduction): where each leads depends only on the disclosure having been seen.
  void onwardLeadsByTheDisclosureFlag_data() {
    QTest::addColumn<bool>("fromPermissions");  // else from the all-set screen
    QTest::addColumn<bool>("seen");
    QTest::addColumn<QString>("lands");
    QTest::addColumn<int>("depth");
    QTest::newRow("continue, disclosure not seen: the introduction") << true << false << "introScreen" << 2;
    QTest::newRow("continue, disclosure seen: home, alone on the stack") << true << true << "homeScreen" << 1;
    QTest::newRow("start tracking, disclosure not seen") << false << false << "monitoringDisclosureScreen" << 2;
    QTest::newRow("start tracking, disclosure seen") << false << true << "homeScreen" << 1;
  }

  void onwardLeadsByTheDisclosureFlag() {
    QFETCH(bool, fromPermissions);
    QFETCH(bool, seen);
    QFETCH(QString, lands);
    QFETCH(int, depth);
    Onboarding onboarding;
    if (seen) onboarding.seeDisclosure();
    if (fromPermissions) {
      QVERIFY((onboarding.open<WelcomeScreen, PermissionsScreen>()));
    } else {
      QVERIFY((onboarding.open<WelcomeScreen, AllSetScreen>()));
    }

    tap(onboarding.find(fromPermissions ? QStringLiteral("continueButton") : QStringLiteral("startTrackingButton")));

    QCOMPARE(topName(onboarding.navigator), lands);
    QCOMPARE(onboarding.navigator.depth(), depth);
    QCOMPARE(onboarding.navigator.runningTransition(), Transition::SlideFromRight);
  }

  void theIntroTurnsWithItsButton() {
    Onboarding onboarding;
    QVERIFY(onboarding.open<IntroScreen>());
    auto* steps = onboarding.find<StepIndicator>(QStringLiteral("introSteps"));
    QCOMPARE(onboarding.introPage(), 0);
    QCOMPARE(steps->current(), 0);
    QCOMPARE(onboarding.nextLabel(), QStringLiteral("Next"));

    tap(onboarding.find(QStringLiteral("introNextButton")));
    QCOMPARE(onboarding.introPage(), 1);
    QVERIFY(onboarding.intro()->pages()->isTurning());
    QCOMPARE(steps->current(), 1);
    QCOMPARE(onboarding.nextLabel(), QStringLiteral("Next"));

    tap(onboarding.find(QStringLiteral("introNextButton")));
    QCOMPARE(onboarding.introPage(), 2);
    QCOMPARE(steps->current(), 2);
    QCOMPARE(onboarding.nextLabel(), QStringLiteral("Show me around"));
    QCOMPARE(onboarding.find<Paragraph>(QStringLiteral("introTitle3"))->text(),
             QStringLiteral("Submit timesheets\nin one click"));

    tap(onboarding.find(QStringLiteral("introNextButton")));
    QVERIFY(onboarding.navigator.isOnTop<AllSetScreen>());
    QCOMPARE(onboarding.navigator.runningTransition(), Transition::SlideFromRight);
  }

  void skipIntroLeadsToAllSetFromAnyPage_data() {
    QTest::addColumn<int>("page");
    for (int page = 0; page < IntroScreen::kPages; ++page) QTest::addRow("page %d", page + 1) << page;
  }

  void skipIntroLeadsToAllSetFromAnyPage() {
    QFETCH(int, page);
    Onboarding onboarding;
    QVERIFY(onboarding.open<IntroScreen>());
    onboarding.intro()->pages()->setCurrentIndex(page, false);

    tap(onboarding.find(QStringLiteral("skipIntroButton")));

    QVERIFY(onboarding.navigator.isOnTop<AllSetScreen>());
    QCOMPARE(onboarding.navigator.depth(), 1);
  }

  // A drag turns one page in its direction once it passes a fifth of the width; shorter ones, and drags past either
  // end, spring back.
  void draggingTurnsThePages_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<double>("share");
    QTest::addColumn<int>("to");
    QTest::newRow("to the left: the next page") << 0 << -0.4 << 1;
    QTest::newRow("to the right: the previous page") << 2 << 0.4 << 1;
    QTest::newRow("a long drag still turns one page") << 0 << -0.9 << 1;
    QTest::newRow("too short: springs back") << 1 << -0.1 << 1;
    QTest::newRow("before the first page") << 0 << 0.5 << 0;
    QTest::newRow("beyond the last page") << 2 << -0.5 << 2;
  }

  void draggingTurnsThePages() {
    QFETCH(int, from);
    QFETCH(double, share);
    QFETCH(int, to);
    Onboarding onboarding;
    QVERIFY(onboarding.open<IntroScreen>());
    PageView* pages = onboarding.intro()->pages();
    pages->setCurrentIndex(from, false);

    dragPages(pages, share);

    QCOMPARE(pages->currentIndex(), to);
    QCOMPARE(onboarding.find<StepIndicator>(QStringLiteral("introSteps"))->current(), to);
    pages->finishTurn();
    QCOMPARE(pages->position(), qreal(to));
    QCOMPARE(pages->page(to)->x(), 0);
  }

  // After swiping back from the last page, the button belongs to page 2 again.
  void afterDraggingBackThePrimaryButtonIsNextAgain() {
    Onboarding onboarding;
    QVERIFY(onboarding.open<IntroScreen>());
    PageView* pages = onboarding.intro()->pages();
    dragPages(pages, -0.5);
    pages->finishTurn();
    dragPages(pages, -0.5);
    pages->finishTurn();
    QCOMPARE(onboarding.nextLabel(), QStringLiteral("Show me around"));

    dragPages(pages, 0.5);
    pages->finishTurn();
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(onboarding.nextLabel(), QStringLiteral("Next"));

    tap(onboarding.find(QStringLiteral("introNextButton")));
    QCOMPARE(pages->currentIndex(), 2);
    QVERIFY(onboarding.navigator.isOnTop<IntroScreen>());
  }

  // A two-finger swipe arrives as a run of small horizontal wheel events: one run turns one page.
  void aTouchpadSwipeTurnsOnePage() {
    Onboarding onboarding;
    QVERIFY(onboarding.open<IntroScreen>());
    PageView* pages = onboarding.intro()->pages();

    quint64 at = 1000;
    for (int event = 0; event < 10; ++event) swipe(pages, -30, at += 16);
    QCOMPARE(pages->currentIndex(), 1);

    QWheelEvent vertical(QPointF(10, 10), pages->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -360), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pages, &vertical);
    QCOMPARE(pages->currentIndex(), 1);

    // After a pause, a swipe the other way is a new one.
    at += PageView::kSwipeGapMs + 100;
    for (int event = 0; event < 5; ++event) swipe(pages, 40, at += 16);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(onboarding.find<StepIndicator>(QStringLiteral("introSteps"))->current(), 0);

    // A swipe whose gesture phases say it began anew turns again without a pause.
    swipe(pages, -120, at += 16, Qt::ScrollBegin);
    QCOMPARE(pages->currentIndex(), 1);
    swipe(pages, -120, at += 16, Qt::ScrollMomentum);
    QCOMPARE(pages->currentIndex(), 1);
  }

  void takeAnotherLookStartsTheIntroAgain() {
    Onboarding onboarding;
    QVERIFY(onboarding.open<AllSetScreen>());

    tap(onboarding.find(QStringLiteral("lookAroundButton")));

    QVERIFY(onboarding.navigator.isOnTop<IntroScreen>());
    QCOMPARE(onboarding.introPage(), 0);
    QCOMPARE(onboarding.navigator.depth(), 1);
    QCOMPARE(onboarding.navigator.runningTransition(), Transition::SlideFromLeft);
  }

  void confirmingTheDisclosureIsRememberedAndGoesHome_data() {
    QTest::addColumn<bool>("store");
    QTest::newRow("with a preferences store") << true;
    QTest::newRow("without one: home all the same, nothing remembered") << false;
  }

  void confirmingTheDisclosureIsRememberedAndGoesHome() {
    QFETCH(bool, store);
    Onboarding onboarding(store);
    QVERIFY((onboarding.open<WelcomeScreen, MonitoringDisclosureScreen>()));
    AppButton* understand = onboarding.find(QStringLiteral("understandButton"));
    QCOMPARE(understand->text(), QStringLiteral("I understand, continue"));
    QCOMPARE(understand->height(), 52);

    tap(understand);
    QTRY_VERIFY(onboarding.navigator.isOnTop<HomeScreen>());

    QCOMPARE(onboarding.navigator.depth(), 1);
    QCOMPARE(onboarding.navigator.runningTransition(), Transition::SlideFromRight);
    QCOMPARE(MonitoringInfoFlag::seen(onboarding.app.storage), store);
    if (store) QVERIFY(onboarding.disclosureSeenOnDisk());
  }

  // Each item says what this desktop lets the app record of it, as the native side tells it.
  void theDisclosureSaysWhatThisDesktopWithholds_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("off");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("text");
    QTest::newRow("active time only") << "activity" << false << 3 << "LIMITED"
                                      << "Active time only \u2014 this desktop doesn't let apps count keys or clicks";
    QTest::newRow("no window names") << "activeApp" << true << 2 << "OFF"
                                     << "Not recorded: this desktop doesn't tell apps which window is in front";
    QTest::newRow("no screenshots") << "screenshots" << true << 1 << "OFF"
                                    << "Not taken: this desktop doesn't let Vantrel capture the screen";
  }
  void theDisclosureSaysWhatThisDesktopWithholds() {
    QFETCH(QString, what);
    QFETCH(bool, off);
    QFETCH(int, item);
    Onboarding onboarding;
    FakeNativeSide native(onboarding.app.messenger);
    native.limits = channels::ChannelValue(channels::ChannelValue::List{
        channels::ChannelValue(channels::ChannelValue::Map{{"what", channels::ChannelValue(what.toStdString())},
                                                           {"off", channels::ChannelValue(off)},
                                                           {"notice", channels::ChannelValue("told")}})});
    QVERIFY(onboarding.open<MonitoringDisclosureScreen>());
    const auto badgeOf = [&onboarding](int number) {
      return onboarding.find<QLabel>(QStringLiteral("disclosureItemBadge%1").arg(number))->text();
    };
    QFETCH(QString, badge);
    QTRY_COMPARE(badgeOf(item), badge);
    QTEST(onboarding.find<Paragraph>(QStringLiteral("disclosureItemText%1").arg(item))->text(), "text");
    for (int other = 1; other <= 4; ++other) {
      if (other != item) QCOMPARE(badgeOf(other), QStringLiteral("ACTIVE"));
    }
  }

  // From the start of the app: the first run passes every onboarding screen; once the disclosure is seen, a start
  // with a consent missing goes Permissions → "Continue" → home.
  void theWholeOnboarding_data() {
    QTest::addColumn<bool>("seen");
    QTest::newRow("first run") << false;
    QTest::newRow("disclosure seen, one consent missing") << true;
  }

  void theWholeOnboarding() {
    QFETCH(bool, seen);
    Onboarding onboarding;
    ScreenFixture& app = onboarding.app;
    app.signIn(QStringLiteral("header.payload.signature"));
    app.reachability.kinds = {ConnectionKind::none};
    if (seen) {
      onboarding.seeDisclosure();
      for (AppPermission permission : allPermissions().mid(1)) app.grant(permission);
    }
    RootView root(app.context);
    root.navigator().setAnimated(false);
    root.show();
    Navigator& navigator = root.navigator();
    const auto press = [&navigator](const char* name) {
      tap(navigator.top()->findChild<AppButton*>(QLatin1String(name)));
    };
    QTRY_COMPARE(topName(navigator), QStringLiteral("permissionsScreen"));

    press("continueButton");
    if (!seen) {
      QCOMPARE(topName(navigator), QStringLiteral("introScreen"));
      press("introNextButton");
      press("introNextButton");
      press("introNextButton");
      QCOMPARE(topName(navigator), QStringLiteral("allSetScreen"));
      press("startTrackingButton");
      QCOMPARE(topName(navigator), QStringLiteral("monitoringDisclosureScreen"));
      press("understandButton");
      QTRY_COMPARE(topName(navigator), QStringLiteral("homeScreen"));
    }
    QCOMPARE(topName(navigator), QStringLiteral("homeScreen"));
    QCOMPARE(navigator.depth(), 1);
    QVERIFY(onboarding.disclosureSeenOnDisk());
  }
};

QTEST_MAIN(TestOnboarding)
#include "test_onboarding.moc"
