#include "account/profile_shown.h"
#include "dev_service.h"
#include "log_capture.h"
#include "screen_fixture.h"
#include "screens/day_complete_card.h"
#include "screens/home_screen.h"
#include "screens/permissions_screen.h"
#include "screens/root_view.h"
#include "screens/sign_in_waiting_screen.h"
#include "screens/signed_in_screen.h"
#include "screens/welcome_screen.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/copyable_text.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/waiting_dots.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kInit = QStringLiteral("/api/v1/auth/desktop/init");
const QString kPoll = QStringLiteral("/api/v1/auth/desktop/poll");

DevService::Answer envelope(int status, const QJsonValue& data, std::chrono::milliseconds delay = 0ms) {
  DevService::Answer answer;
  answer.status = status;
  answer.body = QJsonObject{{"success", true}, {"data", data}};
  answer.delay = delay;
  return answer;
}

// The app on the welcome screen, talking to the local service, on virtual time.
struct SignInApp {
  explicit SignInApp(DevService& service) : service(service), app({service.origin(), true}) {
    navigator.clearAndShow<WelcomeScreen>(Transition::None);
    ready = showUntilFirstFrame(navigator);
  }

  template <class T = AppButton>
  T* find(const char* name) const {
    return navigator.top() ? navigator.top()->findChild<T*>(QLatin1String(name)) : nullptr;
  }
  int requests(const QString& path) const { return int(service.journal(path).size()); }
  // Once the poll loop has its answer and waits for the next round.
  bool pollRests() {
    return QTest::qWaitFor([this] { return app.time.nextDue() == std::chrono::milliseconds(3s); });
  }
  // Where a control sits in the window, as the pointer sees it.
  QRect placeOf(const QWidget* widget) const { return QRect(widget->mapTo(&navigator, QPoint()), widget->size()); }
  bool showsMessage(const QString& text) const {
    return navigator.messageBar()->isVisible() && navigator.messageBar()->text() == text;
  }

  // Leaves the waiting screen once its poll loop rests between rounds, and lets the loop end, so nothing is
  // left in flight when the test ends.
  bool cancelWhilePollingRests() {
    if (!QTest::qWaitFor([this] { return app.time.nextDue() == std::chrono::milliseconds(3s); })) return false;
    tap(find("cancelSignInButton"));
    app.time.advance(3s);
    return navigator.isOnTop<WelcomeScreen>();
  }

  DevService& service;
  ScreenFixture app;
  Navigator navigator{app.context};
  bool ready = false;
};

}  // namespace

class TestSignInFlow : public QObject {
  Q_OBJECT

  std::unique_ptr<DevService> m_service;

 private slots:
  void initTestCase() {
    applyTheme();
    m_service = std::make_unique<DevService>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
  }
  void init() { QVERIFY(m_service->reset()); }
  void cleanupTestCase() { m_service.reset(); }

  // Welcome → waiting → signed in → (3 s) permissions, with the browser approving as the user would.
  void theWholeSignIn() {
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    flow.app.browser.onOpen = [&flow](const QUrl&) { QVERIFY(flow.service.approveSignIn(*flow.app.auth.userCode())); };

    tap(flow.find("signInButton"));
    QTRY_VERIFY(flow.navigator.isOnTop<SignedInScreen>());

    QCOMPARE(flow.app.browser.opened.size(), 1);
    QCOMPARE(flow.requests(kInit), 1);
    QVERIFY(flow.app.tokens.hasAccessToken());
    QCOMPARE(flow.find<Paragraph>("signedInGreeting")->text(), QStringLiteral("Welcome back, Dana Whitfield"));
    QCOMPARE(flow.navigator.depth(), 2);  // the waiting screen gave way, the welcome screen is still below

    flow.app.time.advance(SignedInScreen::kShowFor - 1ms);
    QVERIFY(flow.navigator.isOnTop<SignedInScreen>());
    flow.app.time.advance(1ms);
    QVERIFY(flow.navigator.isOnTop<PermissionsScreen>());
    QCOMPARE(flow.navigator.depth(), 1);
    QCOMPARE(flow.navigator.runningTransition(), Transition::SlideFromRight);
    QVERIFY(!flow.navigator.messageBar()->isVisible());
  }

  // Right after a sign-in no profile has been fetched (that happens at the next start): the day's end greets the
  // user by the first name the approval gave, not by "User", and the settings' account card shows the approved user.
  void afterAFreshSignInTheApprovalNamesTheUser() {
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    flow.app.browser.onOpen = [&flow](const QUrl&) { QVERIFY(flow.service.approveSignIn(*flow.app.auth.userCode())); };
    tap(flow.find("signInButton"));
    QTRY_VERIFY(flow.navigator.isOnTop<SignedInScreen>());
    QVERIFY(!flow.app.user.profile());
    const DayCompleteCard card(flow.app.context.tracker, flow.app.context.sampler, flow.app.auth, flow.app.user, {});
    QCOMPARE(card.greeting(), QStringLiteral("Great work today, Dana!"));
    // Nor does the account card in the settings say "Your account".
    const std::optional<UserProfile> shown = profileShown(flow.app.auth, flow.app.user);
    QVERIFY(shown);
    QCOMPARE(profileDisplayName(shown), QStringLiteral("Dana Whitfield"));
    QCOMPARE(profileInitials(shown), QStringLiteral("DW"));
    QCOMPARE(shown->email, QStringLiteral("dana.whitfield@northwind.example"));
  }

  void theWaitingScreenShowsTheCodeAndReopensTheBrowser() {
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    tap(flow.find("signInButton"));
    QTRY_VERIFY(flow.navigator.isOnTop<SignInWaitingScreen>());

    auto* code = flow.find<QLabel>("userCodeBox");
    QVERIFY(code->isVisibleTo(flow.navigator.top()));
    QCOMPARE(code->text(), m_service->signIns().at(0).toObject().value("userCode").toString());
    QVERIFY(flow.find<WaitingDots>("waitingDots")->isRunning());

    tap(flow.find("openBrowserAgainButton"));
    QCOMPARE(flow.app.browser.opened.size(), 2);
    QCOMPARE(flow.app.browser.opened.at(1), flow.app.browser.opened.at(0));
    QVERIFY(flow.navigator.isOnTop<SignInWaitingScreen>());
    QVERIFY(flow.cancelWhilePollingRests());
  }

  // Where no browser can be opened (a remote session, a desktop without one), from the start or when the user asks
  // again, the screen says so and shows the address and the code to carry over by hand; the sign-in still completes.
  void withoutABrowserTheAddressIsShown_data() {
    QTest::addColumn<bool>("failsAtStart");
    QTest::newRow("no browser from the start") << true;
    QTest::newRow("browser gone when asked again") << false;
  }

  void withoutABrowserTheAddressIsShown() {
    QFETCH(bool, failsAtStart);
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    flow.app.browser.accept = !failsAtStart;
    tap(flow.find("signInButton"));
    QTRY_VERIFY(flow.navigator.isOnTop<SignInWaitingScreen>());
    flow.navigator.finishTransition();
    QWidget* screen = flow.navigator.top();
    auto* body = flow.find<Paragraph>("waitingBody");
    auto* address = flow.find<CopyableText>("verificationAddress");
    AppButton* reopen = flow.find("openBrowserAgainButton");
    AppButton* copyCode = flow.find("copyCodeButton");

    if (!failsAtStart) {
      QCOMPARE(body->text(), QStringLiteral("We've opened your browser. Sign in to your Vantrel account \u2014 this "
                                            "app will update automatically."));
      QVERIFY(!address->isVisibleTo(screen));
      QVERIFY(!copyCode->isVisibleTo(screen));
      const QRect pressedAt = flow.placeOf(reopen);
      flow.app.browser.accept = false;
      tap(reopen);
      QVERIFY(flow.showsMessage(QStringLiteral("Couldn't open your browser. Open the address shown above instead.")));
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      // The screen grew around the button just pressed: it is still under the pointer, "Cancel" is not.
      QCOMPARE(flow.placeOf(reopen), pressedAt);
    }

    const QString expected = *flow.app.auth.verificationUriComplete();
    QCOMPARE(flow.app.browser.opened.size(), failsAtStart ? 1 : 2);
    QCOMPARE(body->text(),
             QStringLiteral("We couldn't open your browser. Open this address in a browser and enter the code:"));
    QVERIFY(address->isVisibleTo(screen));
    QCOMPARE(address->textArea()->toPlainText(), expected);
    QVERIFY(address->textArea()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    // The whole address is on display, wrapped inside the window, none of it scrolled away.
    QVERIFY(address->textArea()->document()->size().height() <= address->textArea()->height());
    QVERIFY(flow.placeOf(address).right() < flow.navigator.width());
    QVERIFY(flow.find<QLabel>("userCodeBox")->isVisibleTo(screen));

    tap(address->copyButton());
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(flow.showsMessage(QStringLiteral("Address copied")));
    tap(copyCode);
    QCOMPARE(QGuiApplication::clipboard()->text(), *flow.app.auth.userCode());
    QVERIFY(flow.showsMessage(QStringLiteral("Code copied")));

    // Approved in a browser elsewhere: the app moves on as it always does.
    QVERIFY(flow.pollRests());
    QVERIFY(m_service->approveSignIn(*flow.app.auth.userCode()));
    flow.app.time.advance(3s);
    QTRY_VERIFY(flow.navigator.isOnTop<SignedInScreen>());
  }

  // Polls that keep failing show a quiet notice under the dots once they have failed for 30 s (by the app's clock),
  // not before; the next readable answer takes it away. Nothing around it moves.
  void aNoticeWhileTheServiceStaysOutOfReach_data() {
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("service errors") << false;
    QTest::newRow("answers that cannot be read") << true;
  }

  void aNoticeWhileTheServiceStaysOutOfReach() {
    QFETCH(bool, unreadable);
    // Polls at 0, 3, ... 30 s fail; the one at 33 s gets the service's own answer.
    if (unreadable) {
      QVERIFY(m_service->script(kPoll, envelope(200, QJsonObject{{"status", 7}}), 11));
    } else {
      QVERIFY(m_service->failNext(kPoll, 503, QStringLiteral("Down"), 11));
    }
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    LogCapture logs;
    // The loop logs each failure just before it starts waiting for the next round.
    const auto failuresSeen = [&logs](int count) {
      return QTest::qWaitFor([&logs, count] { return logs.count(QStringLiteral("Poll error: ")) == count; });
    };
    tap(flow.find("signInButton"));
    QTRY_VERIFY(flow.navigator.isOnTop<SignInWaitingScreen>());
    flow.navigator.finishTransition();
    QWidget* screen = flow.navigator.top();
    auto* notice = flow.find<QLabel>("unreachableNotice");
    const QRect reopenAt = flow.placeOf(flow.find("openBrowserAgainButton"));
    const QRect cancelAt = flow.placeOf(flow.find("cancelSignInButton"));

    for (int failures = 1; failures < 10; ++failures) {
      QVERIFY(failuresSeen(failures));
      QVERIFY(!notice->isVisibleTo(screen));
      flow.app.time.advance(3s);
    }
    QVERIFY(failuresSeen(10));
    flow.app.time.advance(3s - 1ms);
    QVERIFY(!notice->isVisibleTo(screen));
    flow.app.time.advance(1ms);
    QVERIFY(notice->isVisibleTo(screen));
    QCOMPARE(notice->text(), QStringLiteral("Can't reach Vantrel \u2014 still trying\u2026"));
    QCOMPARE(flow.placeOf(flow.find("openBrowserAgainButton")), reopenAt);
    QCOMPARE(flow.placeOf(flow.find("cancelSignInButton")), cancelAt);

    QVERIFY(failuresSeen(11));
    QVERIFY(notice->isVisibleTo(screen));
    flow.app.time.advance(3s);
    QTRY_VERIFY(!notice->isVisibleTo(screen));
    QCOMPARE(flow.requests(kPoll), 12);
    QVERIFY(flow.cancelWhilePollingRests());
  }

  void aDoublePressStartsOneAttempt() {
    QVERIFY(m_service->delayNext(kInit, 300ms));
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    AppButton* button = flow.find("signInButton");

    tap(button);
    QVERIFY(button->isLoading());
    QVERIFY(!button->acceptsTaps());
    tap(button);
    QTRY_VERIFY(flow.navigator.isOnTop<SignInWaitingScreen>());

    QCOMPARE(flow.requests(kInit), 1);
    QCOMPARE(flow.navigator.depth(), 2);
    QVERIFY(!flow.navigator.messageBar()->isVisible());
    QVERIFY(flow.cancelWhilePollingRests());
    QVERIFY(!button->isLoading());
  }

  void aFailedStartStaysOnTheWelcomeScreen_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QString>("message");
    QTest::newRow("service fails") << 500 << QJsonValue() << "Could not reach sign-in service";
    QTest::newRow("no device code") << 201 << QJsonValue(QJsonObject{{"userCode", "ABCD-EFGH"}})
                                    << "Failed to start sign-in";
    QTest::newRow("no data") << 201 << QJsonValue(QJsonValue::Null) << "Failed to start sign-in";
  }

  void aFailedStartStaysOnTheWelcomeScreen() {
    QFETCH(int, status);
    QFETCH(QJsonValue, data);
    QFETCH(QString, message);
    QVERIFY(status >= 400 ? m_service->failNext(kInit, status, QStringLiteral("Boom"))
                          : m_service->script(kInit, envelope(status, data)));
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);

    tap(flow.find("signInButton"));
    QTRY_VERIFY(flow.showsMessage(message));

    QVERIFY(flow.navigator.isOnTop<WelcomeScreen>());
    QCOMPARE(flow.navigator.depth(), 1);
    QVERIFY(flow.app.browser.opened.isEmpty());
    QVERIFY(flow.find("signInButton")->acceptsTaps());
  }

  // A welcome screen covered while its start is on the way neither moves on nor shows the failure.
  void aStartEndingOffScreenChangesNothing_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("start succeeds") << 0;
    QTest::newRow("start fails") << 500;
  }

  void aStartEndingOffScreenChangesNothing() {
    QFETCH(int, status);
    DevService::Answer slow;
    slow.status = status;
    slow.delay = 300ms;
    QVERIFY(m_service->script(kInit, slow));
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);

    tap(flow.find("signInButton"));
    QTRY_COMPARE(flow.requests(kInit), 1);
    flow.navigator.push<HomeScreen>();
    QTRY_VERIFY(!flow.app.auth.isLoading());

    QVERIFY(flow.navigator.isOnTop<HomeScreen>());
    QCOMPARE(flow.navigator.depth(), 2);
    QVERIFY(!flow.navigator.messageBar()->isVisible());
    QCOMPARE(flow.requests(kPoll), 0);
  }

  void aFailedPollGoesBackWithTheReason_data() {
    QTest::addColumn<QJsonObject>("answer");  // empty: the user denies in the browser
    QTest::addColumn<QString>("message");
    QTest::newRow("expired") << QJsonObject{{"status", "expired"}} << "Sign-in timed out";
    QTest::newRow("denied in the browser") << QJsonObject() << "Sign-in timed out";
    QTest::newRow("consumed") << QJsonObject{{"status", "consumed"}} << "Sign-in session no longer valid";
    QTest::newRow("approved without a token")
        << QJsonObject{{"status", "approved"}} << "Approved response missing access token";
  }

  void aFailedPollGoesBackWithTheReason() {
    QFETCH(QJsonObject, answer);
    QFETCH(QString, message);
    if (!answer.isEmpty()) QVERIFY(m_service->script(kPoll, envelope(200, answer)));
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    if (answer.isEmpty()) {
      flow.app.browser.onOpen = [&flow](const QUrl&) { QVERIFY(flow.service.denySignIn(*flow.app.auth.userCode())); };
    }

    tap(flow.find("signInButton"));
    QTRY_VERIFY(flow.showsMessage(message));

    QVERIFY(flow.navigator.isOnTop<WelcomeScreen>());
    QCOMPARE(flow.navigator.depth(), 1);
    QVERIFY(!flow.app.tokens.hasAccessToken());
  }

  // "Cancel" closes the waiting screen at once; whatever the poll in flight brings back later changes no screen and
  // shows nothing. The same holds for a waiting screen that is still there but covered by another.
  void aPollEndingOffScreenChangesNothing_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("lateApproval");
    QTest::newRow("cancelled, late approval") << true << true;
    QTest::newRow("cancelled, late expiry") << true << false;
    QTest::newRow("covered, late approval") << false << true;
    QTest::newRow("covered, late expiry") << false << false;
  }

  void aPollEndingOffScreenChangesNothing() {
    QFETCH(bool, cancel);
    QFETCH(bool, lateApproval);
    DevService::Answer slow = lateApproval ? DevService::Answer() : envelope(200, QJsonObject{{"status", "expired"}});
    slow.delay = 400ms;
    QVERIFY(m_service->script(kPoll, slow));
    SignInApp flow(*m_service);
    QVERIFY(flow.ready);
    LogCapture logs;
    tap(flow.find("signInButton"));
    QTRY_COMPARE(flow.requests(kPoll), 1);

    const QString shown = cancel ? QStringLiteral("welcomeScreen") : QStringLiteral("homeScreen");
    if (cancel) {
      tap(flow.find("cancelSignInButton"));
    } else {
      flow.navigator.push<HomeScreen>();
    }
    QCOMPARE(topName(flow.navigator), shown);
    const int depth = flow.navigator.depth();

    if (lateApproval) {
      QVERIFY(m_service->approveSignIn(*flow.app.auth.userCode()));
      QTRY_VERIFY(logs.contains(QStringLiteral("Auth session saved")));
      QVERIFY(flow.app.tokens.hasAccessToken());
    } else {
      QTRY_COMPARE(flow.app.auth.signInError(), QStringLiteral("Sign-in timed out"));
    }
    QCOMPARE(topName(flow.navigator), shown);
    QCOMPARE(flow.navigator.depth(), depth);
    QVERIFY(!flow.navigator.messageBar()->isVisible());
    if (!lateApproval) return;

    // The next start goes through the startup decision with the token the late approval stored.
    RootView nextStart(flow.app.context);
    nextStart.show();
    QTRY_COMPARE(topName(nextStart.navigator()), QStringLiteral("permissionsScreen"));
  }
};

QTEST_MAIN(TestSignInFlow)
#include "test_sign_in_flow.moc"
