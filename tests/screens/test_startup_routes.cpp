#include "account/user_local_storage.h"
#include "await_task.h"
#include "dev_service.h"
#include "fake_keychain.h"
#include "screen_fixture.h"
#include "screens/home_screen.h"
#include "screens/root_view.h"
#include "screens/startup_screen.h"
#include "screens/widgets/message_bar.h"
#include "screens/widgets/navigator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

using namespace std::chrono_literals;
using namespace vantrel;
using namespace vantrel::test;

namespace {

const QString kProfile = QStringLiteral("/api/v1/users/me");

const QString kExpired = QStringLiteral("Your sign-in has expired. Please sign in again.");
const QString kKeychainSilent = QStringLiteral(
    "The keychain did not answer, so your saved sign-in could not be opened. Sign in again, or restart Vantrel once "
    "the keychain is unlocked.");

enum class Profile { Loads, Fails, Unavailable, Unreachable, NoData, TokenRejected };

}  // namespace

Q_DECLARE_METATYPE(Profile)

class TestStartupRoutes : public QObject {
  Q_OBJECT

  std::unique_ptr<DevService> m_service;

  void answerProfile(Profile profile) {
    switch (profile) {
      case Profile::Loads:
        break;
      case Profile::Fails:
        QVERIFY(m_service->failNext(kProfile, 500, QStringLiteral("Profile store down")));
        break;
      case Profile::Unavailable:
        QVERIFY(m_service->failNext(kProfile, 503, QStringLiteral("Down for maintenance")));
        break;
      case Profile::Unreachable:  // a fixture without a service
        break;
      case Profile::NoData: {
        DevService::Answer answer;
        answer.status = 200;
        answer.body = QJsonObject{{"success", false}, {"data", QJsonValue::Null}};
        QVERIFY(m_service->script(kProfile, answer));
        break;
      }
      case Profile::TokenRejected:
        QVERIFY(m_service->expireAllTokens());
        break;
    }
  }

  // Waits until the start has landed on `lands`. A refused connection is tried again after a back-off on the
  // fixture's time, and the keychain after a pause; only such short pauses are skipped, never a request's time-out or
  // the message bar's.
  static bool landsOn(ScreenFixture& app, RootView& root, const QString& lands) {
    return QTest::qWaitFor(
        [&] {
          const auto due = app.time.nextDue();
          if (due && *due <= 2s) app.time.advance(*due);
          return topName(root.navigator()) == lands;
        },
        10000);
  }

  static QString shownMessage(RootView& root) {
    const MessageBar* bar = root.navigator().messageBar();
    return bar->isVisible() ? bar->findChild<QLabel*>(QStringLiteral("messageBarText"))->text() : QString();
  }

 private slots:
  void initTestCase() {
    applyTheme();
    m_service = std::make_unique<DevService>();
    QVERIFY2(m_service->isRunning(), qPrintable(m_service->errorString()));
  }
  void init() { QVERIFY(m_service->reset()); }
  void cleanupTestCase() { m_service.reset(); }

  void startLandsWhereTheStoredStateSays_data() {
    QTest::addColumn<bool>("token");
    QTest::addColumn<bool>("online");
    QTest::addColumn<Profile>("profile");
    QTest::addColumn<int>("granted");  // the first n consents, in card order
    QTest::addColumn<QString>("lands");
    QTest::addColumn<bool>("tokenKept");
    QTest::addColumn<int>("profileRequests");
    QTest::addColumn<QString>("message");

    QTest::newRow("no token") << false << true << Profile::Loads << 4 << "welcomeScreen" << false << 0 << "";
    QTest::newRow("online, profile, nothing granted")
        << true << true << Profile::Loads << 0 << "permissionsScreen" << true << 1 << "";
    QTest::newRow("online, profile, three of four granted")
        << true << true << Profile::Loads << 3 << "permissionsScreen" << true << 1 << "";
    QTest::newRow("online, profile, all granted")
        << true << true << Profile::Loads << 4 << "homeScreen" << true << 1 << "";
    // A service that fails or cannot be reached keeps the sign-in: the start goes on as an offline one.
    QTest::newRow("online, profile fails") << true << true << Profile::Fails << 4 << "homeScreen" << true << 1 << "";
    QTest::newRow("online, service unavailable")
        << true << true << Profile::Unavailable << 4 << "homeScreen" << true << 1 << "";
    QTest::newRow("online, service unavailable, one missing")
        << true << true << Profile::Unavailable << 3 << "permissionsScreen" << true << 1 << "";
    QTest::newRow("online, connection refused")
        << true << true << Profile::Unreachable << 4 << "homeScreen" << true << 0 << "";
    // Only the service turning the sign-in away forgets it, and the welcome screen says why.
    QTest::newRow("online, answer without a profile")
        << true << true << Profile::NoData << 4 << "welcomeScreen" << false << 1 << kExpired;
    QTest::newRow("online, token rejected")
        << true << true << Profile::TokenRejected << 4 << "welcomeScreen" << false << 1 << kExpired;
    QTest::newRow("offline, all granted") << true << false << Profile::Fails << 4 << "homeScreen" << true << 0 << "";
    QTest::newRow("offline, one missing")
        << true << false << Profile::Fails << 3 << "permissionsScreen" << true << 0 << "";
  }

  void startLandsWhereTheStoredStateSays() {
    QFETCH(bool, token);
    QFETCH(bool, online);
    QFETCH(Profile, profile);
    QFETCH(int, granted);
    QFETCH(QString, lands);
    QFETCH(bool, tokenKept);
    QFETCH(int, profileRequests);
    QFETCH(QString, message);

    ScreenFixture app({profile == Profile::Unreachable ? QString() : m_service->origin(), true});
    if (token) app.signIn(m_service->issueAccessToken());
    if (!online) app.reachability.kinds = {ConnectionKind::none};
    answerProfile(profile);
    for (int i = 0; i < granted; ++i) app.grant(allPermissions().at(i));

    RootView root(app.context);
    root.show();
    QVERIFY(landsOn(app, root, lands));
    QCOMPARE(shownMessage(root), message);

    QCOMPARE(root.navigator().depth(), 1);
    QCOMPARE(int(m_service->journal(kProfile).size()), profileRequests);
    // Without a token the decision asks nothing at all.
    QCOMPARE(app.reachability.queries, token ? 1 : 0);
    QCOMPARE(app.auth.appVersionText(), QStringLiteral("Version 1.0.013"));
    // What the next start will find: a forgotten token is gone from the file too.
    StorageService reread(app.paths);
    awaitTask(reread.init());
    QCOMPARE(reread.containsKey(QStringLiteral("access_token")), tokenKept);
    QCOMPARE(reread.containsKey(QStringLiteral("token_expiry")), tokenKept);
  }

  // The decision stops wherever it is when the startup screen is no longer the one on display: gone, or covered.
  void aStartupScreenNoLongerShownDecidesNothing_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("covered");
    QTest::newRow("profile arrives, screen gone") << 0 << false;
    QTest::newRow("profile fails, screen gone") << 500 << false;
    QTest::newRow("profile arrives, screen covered") << 0 << true;
    QTest::newRow("profile fails, screen covered") << 500 << true;
  }

  void aStartupScreenNoLongerShownDecidesNothing() {
    QFETCH(int, status);
    QFETCH(bool, covered);
    DevService::Answer slow;
    slow.status = status;
    slow.delay = 300ms;
    QVERIFY(m_service->script(kProfile, slow));
    ScreenFixture app({m_service->origin(), true});
    app.signIn(m_service->issueAccessToken());
    for (AppPermission permission : allPermissions()) app.grant(permission);

    RootView root(app.context);
    root.show();
    QTRY_COMPARE(app.user.state(), ViewState::Busy);
    if (covered) {
      root.navigator().push<HomeScreen>();
    } else {
      root.navigator().clearAndShow<HomeScreen>(Transition::None);
    }
    const int depth = root.navigator().depth();
    QTRY_VERIFY(app.user.state() != ViewState::Busy);

    QCOMPARE(topName(root.navigator()), QStringLiteral("homeScreen"));
    QCOMPARE(root.navigator().depth(), depth);
    // Neither the permission check nor, after a failure, the forgetting of the token took place.
    QCOMPARE(app.permissions.state(), ViewState::Idle);
    QVERIFY(app.tokens.hasAccessToken());
  }

  // The tokens' key in a keychain that starts late gets a second try; one that does not answer at all leaves the
  // stored sign-in unopened yet kept for a later start, and the user is told why they are asked to sign in.
  void aSignInInTheKeychainWaitsForIt_data() {
    QTest::addColumn<int>("unanswered");
    QTest::addColumn<QString>("lands");
    QTest::addColumn<int>("profileRequests");
    QTest::addColumn<QString>("message");
    QTest::newRow("keychain answers") << 0 << "homeScreen" << 1 << "";
    QTest::newRow("keychain starts late") << 1 << "homeScreen" << 1 << "";
    QTest::newRow("keychain does not answer") << -1 << "welcomeScreen" << 0 << kKeychainSilent;
  }

  void aSignInInTheKeychainWaitsForIt() {
    QFETCH(int, unanswered);
    QFETCH(QString, lands);
    QFETCH(int, profileRequests);
    QFETCH(QString, message);

    FakeKeychain keychain;
    ScreenFixture app({m_service->origin(), true, &keychain});
    {
      // An earlier run's sign-in, its key in the keychain.
      SecretBoxTokenProtector earlier(app.paths, keychain, app.time);
      UserLocalStorage earlierTokens(app.storage, earlier, app.time);
      awaitTask(earlierTokens.saveSignIn(m_service->issueAccessToken()));
    }
    for (AppPermission permission : allPermissions()) app.grant(permission);
    keychain.unansweredCalls = unanswered;

    RootView root(app.context);
    root.show();
    QVERIFY(landsOn(app, root, lands));
    QCOMPARE(shownMessage(root), message);
    QCOMPARE(int(m_service->journal(kProfile).size()), profileRequests);
    QVERIFY(app.tokens.hasAccessToken());
    QVERIFY(keychain.secret.has_value());
  }
};

QTEST_MAIN(TestStartupRoutes)
#include "test_startup_routes.moc"
