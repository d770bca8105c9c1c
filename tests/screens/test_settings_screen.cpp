#include "account/user_local_storage.h"
#include "await_task.h"
#include "screen_fixture.h"
#include "screens/account_card.h"
#include "screens/initials_avatar.h"
#include "screens/settings_screen.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/elided_label.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/switch_row.h"
#include "shared_dev_service.h"
#include "tracking/tracker_provider.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kWait = 10000;

// A signed-in user (access and refresh token stored) on the home screen, from where the settings are opened as the
// user opens them.
struct SignedIn {
  explicit SignedIn(DevService& service) : app({.origin = service.origin(), .store = true}) {
    app.signIn(service.issueAccessToken());
    awaitTask(app.tokens.saveRefreshToken(service.issueRefreshToken()));
    QObject::connect(&navigator, &Navigator::currentChanged, &navigator,
                     [this](Screen*) { transitions << navigator.runningTransition(); });
  }

  SettingsScreen* openSettings() {
    tap(navigator.top()->findChild<AppButton*>(QStringLiteral("homeSettingsButton")));
    navigator.finishTransition();
    transitions.clear();
    return qobject_cast<SettingsScreen*>(navigator.top());
  }

  TrackerProvider& tracker() const { return app.context.tracker; }
  AssignedProjects& projects() const { return app.context.projects; }

  ScreenFixture app;
  Navigator navigator{app.context};
  // How each new top screen came in.
  QList<Transition> transitions;
};

}  // namespace

Q_DECLARE_METATYPE(vantrel::TimerStatus)

class TestSettingsScreen : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<SignedIn> m_user;

  void initTest() override {
    applyTheme();
    m_user = std::make_unique<SignedIn>(service());
  }
  void cleanupTest() override { m_user.reset(); }

 private slots:
  // The card and the version line follow their state holders while the screen is up.
  void showsTheAccountAndTheVersion() {
    SignedIn& user = *m_user;
    QVERIFY(openHome(user.navigator));
    SettingsScreen* settings = user.openSettings();
    QVERIFY(settings);
    AccountCard* card = settings->accountCard();
    QCOMPARE(card->name()->text(), QStringLiteral("Your account"));
    QCOMPARE(card->avatar()->text(), QStringLiteral("?"));
    QVERIFY(settings->versionLabel()->text().isEmpty());

    QVERIFY(awaitTask(user.app.user.fetchUserProfile()));
    user.app.auth.loadAppVersion();
    QCOMPARE(card->avatar()->text(), QStringLiteral("DW"));
    QCOMPARE(card->name()->text(), QStringLiteral("Dana Whitfield"));
    QVERIFY(card->subtitle()->isVisible());
    QCOMPARE(card->subtitle()->text(), QStringLiteral("Product Designer"));
    QVERIFY(card->emailRow()->isVisible());
    QCOMPARE(card->email()->text(), QStringLiteral("dana.whitfield@northwind.example"));
    QCOMPARE(settings->versionLabel()->text(), QStringLiteral("Version 1.0.013"));

    // Top to bottom: the card, free space, the full-width log-out button, the version under it.
    AppButton* logOut = settings->logOutButton();
    QCOMPARE(logOut->height(), SettingsScreen::kLogOutHeight);
    QCOMPARE(logOut->width(), settings->width() - 40);
    QVERIFY(logOut->geometry().top() > card->geometry().bottom() + 100);
    QVERIFY(settings->versionLabel()->geometry().top() >= logOut->geometry().bottom());
    QVERIFY(settings->versionLabel()->geometry().bottom() < settings->height());
  }

  // The switch shows what the desktop will do, changes it with a click, with Space or with a screen reader's toggle,
  // and after a write that failed says why and shows what is still true. To a screen reader it is a check box named
  // by the setting.
  void theLoginStartSwitchChangesTheDesktopsSetting_data() {
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("by");
    QTest::addColumn<bool>("after");
    const QString refusal = QStringLiteral("Could not write the autostart entry: the folder is read-only.");
    for (const char* by : {"a click", "Space", "a screen reader"}) {
      QTest::addRow("turned on, with %s", by) << false << QString() << QString(by) << true;
      QTest::addRow("turned off, with %s", by) << true << QString() << QString(by) << false;
      QTest::addRow("refused to turn on, with %s", by) << false << refusal << QString(by) << false;
      QTest::addRow("refused to turn off, with %s", by) << true << refusal << QString(by) << true;
    }
  }

  void theLoginStartSwitchChangesTheDesktopsSetting() {
    QFETCH(bool, before);
    QFETCH(QString, refusal);
    QFETCH(QString, by);
    QFETCH(bool, after);
    SignedIn& user = *m_user;
    user.app.loginStart.on = before;
    user.app.loginStart.refusal = refusal;
    QVERIFY(openHome(user.navigator));
    SettingsScreen* settings = user.openSettings();
    QVERIFY(settings);
    SwitchRow* toggle = settings->loginStartSwitch();
    QVERIFY(toggle->isVisible());
    QCOMPARE(toggle->isChecked(), before);
    QVERIFY(!settings->loginStartError()->isVisible());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::CheckBox);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Start Vantrel when I sign in"));
    QVERIFY(accessible->state().checkable);
    QCOMPARE(bool(accessible->state().checked), before);

    if (by == u"Space") {
      toggle->setFocus(Qt::TabFocusReason);
      QTest::keyClick(toggle, Qt::Key_Space);
      QVERIFY(toggle->hasFocus());
    } else if (by == u"a screen reader") {
      QVERIFY(accessible->actionInterface());
      accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    } else {
      tap(toggle);
    }

    QTRY_COMPARE_WITH_TIMEOUT(user.app.loginStart.writes, QList<bool>{!before}, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!toggle->isBusy(), kWait);
    QCOMPARE(user.app.loginStart.on, after);
    QCOMPARE(toggle->isChecked(), after);
    QCOMPARE(bool(accessible->state().checked), after);
    QCOMPARE(settings->loginStartError()->isVisible(), !refusal.isEmpty());
    if (!refusal.isEmpty()) QCOMPARE(settings->loginStartError()->text(), refusal);

    // The next change that works clears what the last one said.
    user.app.loginStart.refusal.clear();
    tap(toggle);
    QTRY_COMPARE_WITH_TIMEOUT(user.app.loginStart.on, !after, kWait);
    QCOMPARE(toggle->isChecked(), !after);
    QVERIFY(!settings->loginStartError()->isVisible());
  }

  // While a change is being written, nothing the user does turns the switch, nor asks for another.
  void aBusySwitchTakesNothing() {
    SwitchRow toggle(QStringLiteral("Start Vantrel when I sign in"), QStringLiteral("It waits in the tray"));
    toggle.resize(300, SwitchRow::kHeight);
    toggle.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toggle));
    toggle.setOn(true);
    toggle.setBusy(true);
    QSignalSpy switched(&toggle, &SwitchRow::switched);
    tap(&toggle);
    toggle.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&toggle, Qt::Key_Space);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
    QVERIFY(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(toggle.isChecked());
    QCOMPARE(switched.count(), 0);

    toggle.setBusy(false);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(switched.count(), 1);
    QCOMPARE(switched.first().first().toBool(), false);
  }

  // Whatever the session's state, logging out forgets the sign-in (on disk too) and starts over on the welcome
  // screen, fading in; a running or paused session is ended first, and its stop still reaches the service.
  void loggingOutSignsOutAndEndsTheSession_data() {
    QTest::addColumn<TimerStatus>("before");
    QTest::addColumn<TimerStatus>("after");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("idle") << TimerStatus::idle << TimerStatus::idle << QStringList();
    QTest::newRow("active") << TimerStatus::active << TimerStatus::completed << QStringList{"start", "stop"};
    QTest::newRow("paused") << TimerStatus::paused << TimerStatus::completed << QStringList{"start", "pause", "stop"};
  }

  void loggingOutSignsOutAndEndsTheSession() {
    QFETCH(TimerStatus, before);
    QFETCH(TimerStatus, after);
    QFETCH(QStringList, calls);
    SignedIn& user = *m_user;
    QVERIFY(openHome(user.navigator));
    TrackerProvider& tracker = user.tracker();
    if (before != TimerStatus::idle) {
      user.projects().select(user.projects().projects().first());
      awaitTask(tracker.start());
    }
    if (before == TimerStatus::paused) awaitTask(tracker.pause());
    QCOMPARE(tracker.status(), before);
    const QStringList stored = user.app.preferencesOnDisk().keys();
    QVERIFY(stored.contains(QStringLiteral("access_token")) && stored.contains(QStringLiteral("refresh_token")));
    SettingsScreen* settings = user.openSettings();
    QVERIFY(settings);

    tap(settings->logOutButton());
    QCOMPARE(tracker.status(), after);
    QTRY_VERIFY_WITH_TIMEOUT(user.navigator.isOnTop<WelcomeScreen>(), kWait);
    QCOMPARE(user.navigator.depth(), 1);
    QCOMPARE(user.transitions, QList<Transition>{Transition::FadeIn});

    QVERIFY(!user.app.tokens.hasAccessToken());
    QVERIFY(user.app.tokens.getRefreshToken().isEmpty());
    const QStringList left = user.app.preferencesOnDisk().keys();
    QVERIFY(!left.isEmpty());
    for (const char* key : {"access_token", "refresh_token", "token_expiry"}) {
      QVERIFY2(!left.contains(QLatin1String(key)), key);
    }

    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), calls, kWait);
    if (calls.contains(QStringLiteral("stop"))) {
      QTRY_COMPARE_WITH_TIMEOUT(service().journal(QStringLiteral("/api/v1/me/tracking/stop")).last()["status"].toInt(),
                                200, kWait);
    }
  }

  // Taps after the first, on the button or the back arrow, change nothing: one log out, ending on the welcome
  // screen, never on a home screen without a sign-in.
  void aLogOutUnderWayIsNotInterrupted() {
    SignedIn& user = *m_user;
    QVERIFY(openHome(user.navigator));
    TrackerProvider& tracker = user.tracker();
    user.projects().select(user.projects().projects().first());
    awaitTask(tracker.start());
    SettingsScreen* settings = user.openSettings();
    QVERIFY(settings);

    tap(settings->logOutButton());
    QVERIFY(settings->isLoggingOut());
    QVERIFY(user.navigator.isOnTop<SettingsScreen>());
    tap(settings->logOutButton());
    tap(settings->backButton());
    QTRY_VERIFY_WITH_TIMEOUT(user.navigator.isOnTop<WelcomeScreen>(), kWait);
    QTest::qWait(50);
    QCOMPARE(user.transitions, QList<Transition>{Transition::FadeIn});
    QCOMPARE(user.navigator.depth(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(service().sessionCalls(), (QStringList{"start", "stop"}), kWait);
  }
};

QTEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
