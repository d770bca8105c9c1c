// Every screen from sign-in to submit with the keyboard alone: where the focus is on arrival and where Tab takes it,
// what Enter and Escape do, and the focus ring, shown after keys and never after a click.
#include "await_task.h"
#include "screen_fixture.h"
#include "screens/action_row.h"
#include "screens/all_set_screen.h"
#include "screens/home_screen.h"
#include "screens/intro_screen.h"
#include "screens/monitoring_disclosure_screen.h"
#include "screens/permissions_screen.h"
#include "screens/project_picker.h"
#include "screens/settings_screen.h"
#include "screens/sign_in_waiting_screen.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/clamped_text.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/page_view.h"
#include "screens/widgets/theme.h"
#include "service_paths.h"
#include "shared_dev_service.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <initializer_list>
#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kWait = 10000;

enum class Place {
  Welcome,
  Waiting,
  WaitingWithoutBrowser,
  Permissions,
  PermissionsOneGranted,
  Intro,
  AllSet,
  Disclosure,
  HomeWithoutProject,
  HomeIdle,
  HomeActive,
  HomePaused,
  HomeComplete,
  HomeLeftOpen,
  Settings,
};

bool among(Place place, std::initializer_list<Place> places) {
  return std::ranges::find(places, place) != places.end();
}

QString focusedName() {
  const QWidget* focused = QApplication::focusWidget();
  return focused ? focused->objectName() : QStringLiteral("none");
}

// Presses the key where the focus is, as the window would deliver it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focused = QApplication::focusWidget();
  QVERIFY2(focused, "nothing has the focus");
  QTest::keyClick(focused, key, modifiers);
}

// The ring is two pixels of the light accent along the control's edge; the control's own fill is anything else.
bool ringDrawn(QWidget* widget) {
  const QImage picture = widget->grab().toImage();
  return sameColor(picture.pixelColor(1, picture.height() / 2), Theme::kLightAccent, 8);
}

// A signed-in user's app against the local service, its navigator the window.
struct Keys {
  explicit Keys(DevService& service) : app({.origin = service.origin(), .store = true}) {
    app.signIn(service.issueAccessToken());
    navigator.setAnimated(false);
  }

  // Shows the screen of that place, in that state, the keyboard's focus where the screen put it.
  bool open(Place place) {
    switch (place) {
      case Place::Welcome:
        navigator.clearAndShow<WelcomeScreen>(Transition::None);
        break;
      case Place::WaitingWithoutBrowser:
        app.browser.accept = false;
        [[fallthrough]];
      case Place::Waiting:
        if (!awaitTask(app.auth.initSignIn())) return false;
        navigator.clearAndShow<WelcomeScreen>(Transition::None);
        navigator.push<SignInWaitingScreen>();
        break;
      case Place::PermissionsOneGranted:
        app.grant(AppPermission::appUsage);
        [[fallthrough]];
      case Place::Permissions:
        navigator.clearAndShow<PermissionsScreen>(Transition::None);
        break;
      case Place::Intro:
        navigator.clearAndShow<IntroScreen>(Transition::None);
        break;
      case Place::AllSet:
        navigator.clearAndShow<AllSetScreen>(Transition::None);
        break;
      case Place::Disclosure:
        navigator.clearAndShow<MonitoringDisclosureScreen>(Transition::None);
        break;
      case Place::Settings:
        if (!openHome(navigator) || !openSettingsFromHome()) return false;
        break;
      case Place::HomeLeftOpen:
        app.keepLiveSession({.timeLogId = QStringLiteral("c0ffee00-0000-4000-8000-000000000001"),
                             .projectId = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11"),
                             .projectName = QStringLiteral("Website Redesign"),
                             .startedAt = app.time.now().addSecs(-3600),
                             .elapsedSeconds = 3600,
                             .savedAt = app.time.now()});
        [[fallthrough]];
      case Place::HomeWithoutProject:
      case Place::HomeIdle:
      case Place::HomeActive:
      case Place::HomePaused:
      case Place::HomeComplete:
        return openHome(navigator) && reachHomeState(place);
    }
    return showActiveUntilFirstFrame(navigator, HomeScreen::kWindowSize);
  }

  // As a user gets there: the home screen's button pressed with Enter.
  bool openSettingsFromHome() {
    QWidget* button = find(QStringLiteral("homeSettingsButton"));
    if (!button) return false;
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Return);
    return navigator.isOnTop<SettingsScreen>();
  }

  // The home screen in the session's state, as it comes on top in it.
  bool reachHomeState(Place place) {
    AssignedProjects& projects = app.context.projects;
    TrackerProvider& tracker = app.context.tracker;
    if (!among(place, {Place::HomeWithoutProject, Place::HomeLeftOpen})) projects.select(projects.projects().first());
    if (among(place, {Place::HomeActive, Place::HomePaused, Place::HomeComplete}) &&
        awaitTask(tracker.start()) != TrackerProvider::StartResult::Started)
      return false;
    if (place == Place::HomePaused) awaitTask(tracker.pause());
    if (place == Place::HomeComplete) awaitTask(tracker.end());
    navigator.top()->takeFocus();
    return true;
  }

  template <class T = QWidget>
  T* find(const QString& name) const {
    return navigator.top() ? navigator.top()->findChild<T*>(name) : nullptr;
  }
  HomeScreen* home() const { return qobject_cast<HomeScreen*>(navigator.top()); }
  ProjectPicker* picker() const { return home()->picker(); }

  ScreenFixture app;
  Navigator navigator{app.context};
};

}  // namespace

Q_DECLARE_METATYPE(Place)

class TestKeyboard : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<Keys> m_keys;

  void initTest() override {
    applyTheme();
    m_keys = std::make_unique<Keys>(service());
  }
  void cleanupTest() override { m_keys.reset(); }

 private slots:
  void theFocusGoesDownTheScreenAndRound_data() {
    QTest::addColumn<Place>("place");
    // The control with the focus on arrival first, then where each Tab takes it, until it is back.
    QTest::addColumn<QStringList>("order");
    QTest::newRow("welcome") << Place::Welcome << QStringList{"signInButton", "ssoButton"};
    QTest::newRow("waiting, browser opened")
        << Place::Waiting << QStringList{"openBrowserAgainButton", "cancelSignInButton"};
    QTest::newRow("waiting, no browser") << Place::WaitingWithoutBrowser
                                         << QStringList{"copyAddressButton", "copyCodeButton", "openBrowserAgainButton",
                                                        "cancelSignInButton"};
    QTest::newRow("permissions") << Place::Permissions
                                 << QStringList{"continueButton", "screenCaptureGrantButton", "appUsageGrantButton",
                                                "browserUrlActivityGrantButton", "notificationsGrantButton"};
    QTest::newRow("permissions, one granted")
        << Place::PermissionsOneGranted
        << QStringList{"continueButton", "screenCaptureGrantButton", "browserUrlActivityGrantButton",
                       "notificationsGrantButton"};
    QTest::newRow("intro") << Place::Intro << QStringList{"introNextButton", "skipIntroButton"};
    QTest::newRow("all set") << Place::AllSet << QStringList{"startTrackingButton", "lookAroundButton"};
    QTest::newRow("disclosure") << Place::Disclosure << QStringList{"understandButton"};
    QTest::newRow("home, no project yet")
        << Place::HomeWithoutProject << QStringList{"projectPicker", "homeSettingsButton"};
    QTest::newRow("home, idle") << Place::HomeIdle
                                << QStringList{"startTimerButton", "homeSettingsButton", "projectPicker"};
    QTest::newRow("home, active") << Place::HomeActive
                                  << QStringList{"pauseButton", "stopButton", "homeSettingsButton", "projectPicker",
                                                 "screenshotToggleButton"};
    QTest::newRow("home, paused") << Place::HomePaused
                                  << QStringList{"resumeButton", "stopButton", "homeSettingsButton", "projectPicker",
                                                 "screenshotToggleButton"};
    QTest::newRow("home, day complete") << Place::HomeComplete
                                        << QStringList{"submitTimesheetButton", "dayCompletePlayButton",
                                                       "homeSettingsButton", "projectPicker"};
    QTest::newRow("home, a session left open")
        << Place::HomeLeftOpen
        << QStringList{"projectPicker", "unendedSessionCloseButton", "unendedResumeButton", "unendedEndButton",
                       "homeSettingsButton"};
    QTest::newRow("settings") << Place::Settings
                              << QStringList{"settingsBackButton", "loginStartSwitch", "logOutButton"};
  }

  // Top to bottom, left to right, over what shows and can be used only; Backtab goes the same way back.
  void theFocusGoesDownTheScreenAndRound() {
    QFETCH(Place, place);
    QFETCH(QStringList, order);
    Keys& keys = *m_keys;
    QVERIFY(keys.open(place));
    QCOMPARE(focusedName(), order.first());

    QStringList forward;
    for (qsizetype i = 0; i < order.size(); ++i) {
      press(Qt::Key_Tab);
      forward << focusedName();
    }
    QCOMPARE(forward, order.mid(1) << order.first());
    QStringList back;
    for (qsizetype i = 0; i < order.size(); ++i) {
      press(Qt::Key_Tab, Qt::ShiftModifier);
      back.prepend(focusedName());
    }
    QCOMPARE(back, order);
  }

  void enterPressesTheMainButton_data() {
    QTest::addColumn<Place>("place");
    // Where the focus is when Enter comes: a control's name, or empty for the screen itself (no control has it).
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("after");  // the screen on top afterwards
    QTest::newRow("welcome") << Place::Welcome << "" << Qt::Key_Return << "signInWaitingScreen";
    QTest::newRow("welcome, keypad") << Place::Welcome << "" << Qt::Key_Enter << "signInWaitingScreen";
    QTest::newRow("permissions") << Place::Permissions << "" << Qt::Key_Return << "introScreen";
    QTest::newRow("all set") << Place::AllSet << "" << Qt::Key_Return << "monitoringDisclosureScreen";
    QTest::newRow("all set, the other button focused")
        << Place::AllSet << "lookAroundButton" << Qt::Key_Enter << "introScreen";
    QTest::newRow("disclosure") << Place::Disclosure << "" << Qt::Key_Enter << "homeScreen";
    QTest::newRow("intro, skip focused") << Place::Intro << "skipIntroButton" << Qt::Key_Return << "allSetScreen";
    QTest::newRow("settings, back focused")
        << Place::Settings << "settingsBackButton" << Qt::Key_Return << "homeScreen";
    // No main button here: Enter with no control focused does nothing.
    QTest::newRow("settings") << Place::Settings << "" << Qt::Key_Return << "settingsScreen";
  }

  void enterPressesTheMainButton() {
    QFETCH(Place, place);
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(QString, after);
    Keys& keys = *m_keys;
    QVERIFY(keys.open(place));
    QWidget* target = focus.isEmpty() ? keys.navigator.top() : keys.find(focus);
    QVERIFY(target);
    target->setFocus(Qt::OtherFocusReason);
    press(key);
    QTRY_COMPARE_WITH_TIMEOUT(topName(keys.navigator), after, kWait);
  }

  // The intro's pages turn with Enter wherever the focus is not on another button.
  void enterTurnsTheIntroductionsPages() {
    Keys& keys = *m_keys;
    QVERIFY(keys.open(Place::Intro));
    auto* intro = qobject_cast<IntroScreen*>(keys.navigator.top());
    press(Qt::Key_Return);
    QCOMPARE(intro->pages()->currentIndex(), 1);
    intro->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(intro->pages()->currentIndex(), 2);
    // Enter held down from the page before presses no further: only a new press does.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    QCOMPARE(topName(keys.navigator), QStringLiteral("introScreen"));
    press(Qt::Key_Return);
    QCOMPARE(topName(keys.navigator), QStringLiteral("allSetScreen"));
  }

  void escapeClosesWhatIsOpen_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("focus");
    QTest::newRow("settings go back") << Place::Settings << "homeScreen"
                                      << "homeSettingsButton";
    QTest::newRow("the sign-in is cancelled") << Place::Waiting << "welcomeScreen"
                                              << "signInButton";
    QTest::newRow("nothing to close") << Place::AllSet << "allSetScreen"
                                      << "startTrackingButton";
  }

  void escapeClosesWhatIsOpen() {
    QFETCH(Place, place);
    QFETCH(QString, after);
    QFETCH(QString, focus);
    Keys& keys = *m_keys;
    QVERIFY(keys.open(place));
    press(Qt::Key_Escape);
    QCOMPARE(topName(keys.navigator), after);
    // Back where it was, or on the main button of the screen now on top.
    QCOMPARE(focusedName(), focus);
  }

  // Open, the list keeps the keys: arrows and Tab go round its search field and rows, Enter chooses, Escape closes,
  // and nothing reaches the screen below (where Enter would start a session).
  void theProjectListFromTheKeyboard() {
    Keys& keys = *m_keys;
    QVERIFY(keys.open(Place::HomeIdle));
    ProjectPicker* picker = keys.picker();
    const QString chosen = picker->nameText()->text();
    picker->setFocus(Qt::TabFocusReason);

    press(Qt::Key_Return);
    QVERIFY(picker->isOpen());
    QCOMPARE(QApplication::focusWidget(), picker->searchField());
    const QList<QWidget*> rows = picker->rows();
    QVERIFY(rows.size() >= 3);
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), rows[0]);
    press(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), rows[1]);
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), picker->searchField());
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), rows.last());
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), picker->searchField());

    // A search that finds nothing: Enter chooses nothing and starts nothing.
    QTest::keyClicks(picker->searchField(), QStringLiteral("zzz"));
    press(Qt::Key_Return);
    QVERIFY(picker->isOpen());
    QVERIFY(!keys.app.context.tracker.isStarting());
    QCOMPARE(keys.app.context.tracker.status(), TimerStatus::idle);

    press(Qt::Key_Escape);
    QVERIFY(!picker->isOpen());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker));
    QCOMPARE(picker->nameText()->text(), chosen);

    // Typed and chosen with Enter; then a row chosen with the arrows and Space.
    press(Qt::Key_Space);
    QTest::keyClicks(picker->searchField(), QStringLiteral("mob"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!picker->isOpen());
    QCOMPARE(picker->nameText()->text(), QStringLiteral("Mobile App"));
    // Chosen, the next step is Start.
    QCOMPARE(focusedName(), QStringLiteral("startTimerButton"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker));
    press(Qt::Key_Down);
    QVERIFY(picker->isOpen());
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    QVERIFY(!picker->isOpen());
    QCOMPARE(picker->nameText()->text(), QStringLiteral("Website Redesign"));
    QCOMPARE(int(service().journal(kStart).size()), 0);
  }

  // Enter goes through the session, the focus following each step onto the next one's button.
  void aSessionFromTheKeyboard() {
    Keys& keys = *m_keys;
    QVERIFY(keys.open(Place::HomeIdle));
    TrackerProvider& tracker = keys.app.context.tracker;
    QCOMPARE(focusedName(), QStringLiteral("startTimerButton"));
    press(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(tracker.status(), TimerStatus::active, kWait);
    QCOMPARE(focusedName(), QStringLiteral("pauseButton"));
    press(Qt::Key_Return);
    QCOMPARE(tracker.status(), TimerStatus::paused);
    QCOMPARE(focusedName(), QStringLiteral("resumeButton"));
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(tracker.status(), TimerStatus::active);
    QCOMPARE(focusedName(), QStringLiteral("pauseButton"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedName(), QStringLiteral("stopButton"));
    press(Qt::Key_Return);
    QCOMPARE(tracker.status(), TimerStatus::completed);
    QCOMPARE(focusedName(), QStringLiteral("submitTimesheetButton"));
    press(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), QStringList({"start", "pause", "resume", "stop", "submit"}),
                              kWait);
    QCOMPARE(tracker.status(), TimerStatus::idle);
    QCOMPARE(focusedName(), QStringLiteral("startTimerButton"));
  }

  void theRingShowsAfterKeysNeverAfterAClick_data() {
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("the introduction gone through with Enter") << true;
    QTest::newRow("the introduction gone through with clicks") << false;
  }

  // A screen reached with keys shows where the focus is; one reached with clicks shows no ring until a key. A click
  // anywhere hides the ring again, the focus staying where it is.
  void theRingShowsAfterKeysNeverAfterAClick() {
    QFETCH(bool, byKeys);
    Keys& keys = *m_keys;
    QVERIFY(keys.open(Place::Intro));
    auto* next = keys.find<AppButton>(QStringLiteral("introNextButton"));
    // The mouse is what the user used last.
    QTest::mouseClick(keys.navigator.top(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), next);
    QVERIFY(!ringDrawn(next));
    for (int page = 0; page < IntroScreen::kPages; ++page) {
      if (byKeys) {
        press(Qt::Key_Return);
      } else {
        tap(keys.find(QStringLiteral("introNextButton")));
      }
    }
    QCOMPARE(topName(keys.navigator), QStringLiteral("allSetScreen"));
    auto* start = keys.find<AppButton>(QStringLiteral("startTrackingButton"));
    QCOMPARE(QApplication::focusWidget(), start);
    QCOMPARE(ringDrawn(start), byKeys);

    press(Qt::Key_Tab);
    auto* lookAround = keys.find<AppButton>(QStringLiteral("lookAroundButton"));
    QVERIFY(ringDrawn(lookAround));
    QVERIFY(!ringDrawn(start));
    QTest::mouseClick(keys.navigator.top(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), lookAround);
    QVERIFY(!ringDrawn(lookAround));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(ringDrawn(start));
  }

  // The project field and its rows wear the ring too.
  void theRingOnTheProjectList() {
    Keys& keys = *m_keys;
    QVERIFY(keys.open(Place::HomeIdle));
    ProjectPicker* picker = keys.picker();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker));
    QVERIFY(ringDrawn(picker));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QVERIFY(ringDrawn(picker->rows().first()));
    QVERIFY(!ringDrawn(picker->rows().last()));
    tap(picker->rows().last());
    QVERIFY(!ringDrawn(picker));
  }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
