#include "absent_proxy.h"
#include "account/auth_provider.h"
#include "account/secret_box_token_protector.h"
#include "account/user_local_storage.h"
#include "api/api_client.h"
#include "api/proxy_sign_in.h"
#include "await_task.h"
#include "core/date_time_forms.h"
#include "fixed_app_paths.h"
#include "fixed_device_info.h"
#include "log_capture.h"
#include "memory_proxy_logins.h"
#include "recording_url_launcher.h"
#include "retries_on_virtual_time.h"
#include "shared_dev_service.h"
#include "shell/package_info.h"
#include "shell/storage_service.h"
#include "virtual_time.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace std::chrono_literals;
using test::awaitTask;
using test::DevService;
using test::DevServiceSuite;

namespace {

const QString kInit = QStringLiteral("/api/v1/auth/desktop/init");
const QString kPoll = QStringLiteral("/api/v1/auth/desktop/poll");

class FixedPackageInfo final : public PackageInfo {
 public:
  QString version() const override { return QStringLiteral("1.0.0"); }
  QString buildNumber() const override { return QStringLiteral("13"); }
};

// The sign-in flow of one app, against the local service, on virtual time.
struct SignIn {
  explicit SignIn(DevService& service) : service(service) { awaitTask(storage.init()); }

  DevService& service;
  QTemporaryDir dir;
  test::FixedAppPaths paths{dir.path()};
  test::VirtualTime time;
  StorageService storage{paths};
  SecretBoxTokenProtector protector{paths};
  UserLocalStorage tokens{storage, protector, time};
  test::MemoryProxyLogins proxyLogins;
  ProxySignIn proxySignIn{proxyLogins, time};
  ApiClient api{service.origin(), tokens, proxySignIn, time, time};
  test::RecordingUrlLauncher browser;
  test::FixedDeviceInfo device;
  FixedPackageInfo package;
  AuthProvider auth{{api, tokens, browser, device, package, time, time}};

  int polls() { return int(service.journal(kPoll).size()); }
  // Moves time on once the poll loop waits for `wait` (its answer has arrived and been read).
  void advanceAfterWaitOf(std::chrono::milliseconds wait) {
    QTRY_VERIFY(time.nextDue() == wait);
    time.advance(wait);
  }
  // Scripts the next poll answers, each with the given data object.
  void answerPolls(const QList<QJsonObject>& answers) {
    for (const QJsonObject& data : answers) {
      DevService::Answer answer;
      answer.status = 200;
      answer.body = QJsonObject{{"success", true}, {"data", data}};
      QVERIFY(service.script(kPoll, answer));
    }
  }
  void answerInit(const QJsonObject& data) {
    DevService::Answer answer;
    answer.status = 200;
    answer.body = QJsonObject{{"success", true}, {"data", data}};
    QVERIFY(service.script(kInit, answer));
  }
};

}  // namespace

class TestAuthProvider : public DevServiceSuite {
  Q_OBJECT

 private slots:
  void theWholeApproval() {
    SignIn flow(service());
    test::LogCapture logs;
    flow.browser.onOpen = [&](const QUrl&) { QVERIFY(service().approveSignIn(*flow.auth.userCode())); };

    QVERIFY(awaitTask(flow.auth.initSignIn()));
    QCOMPARE(flow.browser.opened.size(), 1);
    QCOMPARE(flow.browser.opened.front().toString(), *flow.auth.verificationUriComplete());
    QCOMPARE(service()
                 .journal(kInit)
                 .at(0)
                 .toObject()
                 .value("body")
                 .toObject()
                 .value("json")
                 .toObject()
                 .value("deviceName")
                 .toString(),
             QStringLiteral("TEST-PC"));

    QVERIFY(awaitTask(flow.auth.pollForApproval()));
    QVERIFY(!flow.auth.isPolling());
    QVERIFY(flow.auth.user() && flow.auth.user()->firstName);
    const QString token = flow.tokens.getAccessToken();
    QCOMPARE(token.count(u'.'), 2);
    const QString expiry = *flow.storage.getString("token_expiry");
    QVERIFY2(expiry.endsWith(".000") && !expiry.endsWith("Z"), qPrintable(expiry));
    QCOMPARE(DateTimeForms::parse(expiry)->toMSecsSinceEpoch(),
             UserLocalStorage::jwtExpiry(token)->toMSecsSinceEpoch());

    QVERIFY(!logs.mentions(token));
    QFile prefs(flow.dir.filePath("vantrel_prefs.json"));
    QVERIFY(prefs.open(QIODevice::ReadOnly));
    QVERIFY(!prefs.readAll().contains(token.toUtf8()));
  }

  void theServicesOmissionsGiveTheDefaults() {
    SignIn flow(service());
    flow.answerInit({{"deviceCode", "dc-1"}, {"userCode", "ABCD-EFGH"}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    QCOMPARE(flow.auth.expiresInSeconds(), 600);
    QCOMPARE(flow.auth.pollIntervalSeconds(), 3);
    QCOMPARE(*flow.auth.expiresAt(), flow.time.now().addSecs(600));
    QVERIFY(flow.browser.opened.isEmpty());  // no address: nothing to open, the attempt still stands
  }

  void theServiceSetsThePace() {
    SignIn flow(service());
    flow.answerInit(
        {{"deviceCode", "dc-1"}, {"userCode", "AB"}, {"expiresInSeconds", 600}, {"pollIntervalSeconds", 3}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    flow.answerPolls({{{"status", "pending"}, {"pollIntervalSeconds", 0}},
                      {{"status", "pending"}, {"pollIntervalSeconds", 5}},
                      {{"status", "pending"}},
                      {{"status", "APPROVED"}, {"accessToken", "ignored"}},
                      {{"status", "consumed"}}});

    auto poll = flow.auth.pollForApproval();
    QTRY_COMPARE(flow.polls(), 1);
    // An interval of 0 waits 1 second, never less.
    flow.advanceAfterWaitOf(1000ms);
    QTRY_COMPARE(flow.polls(), 2);
    // 5 from now on, also when later answers say nothing; another letter case is just unknown.
    for (int expected : {3, 4, 5}) {
      flow.advanceAfterWaitOf(5000ms);
      QTRY_COMPARE(flow.polls(), expected);
    }
    QVERIFY(!awaitTask(poll));
    QCOMPARE(flow.auth.signInError(), std::optional<QString>("Sign-in session no longer valid"));
    QVERIFY(!flow.tokens.hasAccessToken());
  }

  void pollOutcomes_data() {
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<bool>("approved");
    QTest::addColumn<QString>("error");
    QTest::newRow("expired") << QJsonObject{{"status", "expired"}} << false << "Sign-in timed out";
    QTest::newRow("consumed") << QJsonObject{{"status", "consumed"}} << false << "Sign-in session no longer valid";
    QTest::newRow("approved without token")
        << QJsonObject{{"status", "approved"}} << false << "Approved response missing access token";
    QTest::newRow("approved, empty token") << QJsonObject{{"status", "approved"}, {"accessToken", ""}} << false
                                           << "Approved response missing access token";
    QTest::newRow("approved, opaque token")
        << QJsonObject{{"status", "approved"}, {"accessToken", "opaque"}} << true << QString();
  }

  void pollOutcomes() {
    QFETCH(QJsonObject, answer);
    QFETCH(bool, approved);
    QFETCH(QString, error);
    SignIn flow(service());
    flow.answerInit({{"deviceCode", "dc-1"}, {"userCode", "AB"}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    flow.answerPolls({answer});

    QCOMPARE(awaitTask(flow.auth.pollForApproval()), approved);
    QCOMPARE(flow.auth.signInError().value_or(QString()), error);
    QCOMPARE(flow.tokens.hasAccessToken(), approved);
    if (approved) QCOMPARE(*flow.tokens.getTokenExpiry(), flow.time.now().addSecs(3600));
  }

  void transportErrorsArePolledThroughUntilTheDeadline() {
    SignIn flow(service());
    flow.answerInit({{"deviceCode", "dc-1"}, {"userCode", "AB"}, {"expiresInSeconds", 10}, {"pollIntervalSeconds", 3}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    QVERIFY(service().failNext(kPoll, 500, "Boom", 10));
    test::LogCapture logs;

    auto poll = flow.auth.pollForApproval();
    for (int round = 1; round <= 4; ++round) {
      QTRY_COMPARE(flow.polls(), round);
      flow.advanceAfterWaitOf(3000ms);
    }
    QVERIFY(!awaitTask(poll));
    QCOMPARE(flow.auth.signInError(), std::optional<QString>("Sign-in timed out"));
    QCOMPARE(logs.count("Poll error: "), 4);
    QCOMPARE(flow.polls(), 4);
  }

  void cancellingStopsBeforeTheNextRound() {
    SignIn flow(service());
    flow.answerInit({{"deviceCode", "dc-1"}, {"userCode", "AB"}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    flow.answerPolls({{{"status", "pending"}}});

    auto poll = flow.auth.pollForApproval();
    QTRY_COMPARE(flow.polls(), 1);
    flow.auth.cancelSignIn();
    QVERIFY(!flow.auth.isPolling());
    flow.advanceAfterWaitOf(3000ms);
    QVERIFY(!awaitTask(poll));
    QCOMPARE(flow.polls(), 1);
    QVERIFY(!flow.auth.signInError());
  }

  void anApprovalInFlightAtCancelIsStillStored() {
    SignIn flow(service());
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    QVERIFY(service().approveSignIn(*flow.auth.userCode()));
    QVERIFY(service().delayNext(kPoll, 300ms));

    auto poll = flow.auth.pollForApproval();
    flow.auth.cancelSignIn();

    QVERIFY(awaitTask(poll));
    QVERIFY(flow.tokens.hasAccessToken());
  }

  void aCancelledLoopDoesNotPollForTheNextAttempt() {
    SignIn flow(service());
    flow.answerInit({{"deviceCode", "dc-old"}, {"userCode", "AB"}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    flow.answerPolls({{{"status", "pending"}}});
    auto oldPoll = flow.auth.pollForApproval();
    QTRY_COMPARE(flow.polls(), 1);
    flow.auth.cancelSignIn();

    flow.answerInit({{"deviceCode", "dc-new"}, {"userCode", "CD"}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    flow.answerPolls({{{"status", "pending"}}, {{"status", "pending"}}, {{"status", "pending"}}});
    auto newPoll = flow.auth.pollForApproval();
    QTRY_COMPARE(flow.polls(), 2);
    QTRY_COMPARE(flow.time.pendingTimersWithin(3s),
                 2);        // both loops wait now (a request's 10 s watchdog is not a wait)
    flow.time.advance(3s);  // the old loop wakes here too, and must stop
    QVERIFY(!awaitTask(oldPoll));
    QTRY_COMPARE(flow.polls(), 3);
    flow.advanceAfterWaitOf(3000ms);
    QTRY_COMPARE(flow.polls(), 4);
    QVERIFY(flow.auth.isPolling());
    flow.auth.cancelSignIn();
    flow.advanceAfterWaitOf(3000ms);
    QVERIFY(!awaitTask(newPoll));
    QCOMPARE(flow.polls(), 4);
  }

  void startFailures_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("error");
    QTest::newRow("service error") << "service"
                                   << "Could not reach sign-in service";
    QTest::newRow("no device code") << "answer"
                                    << "Failed to start sign-in";
    QTest::newRow("proxy not there") << "proxy"
                                     << "The proxy %1 can't be reached";
  }

  void startFailures() {
    QFETCH(QString, way);
    QFETCH(QString, error);
    SignIn flow(service());
    test::LogCapture logs;
    std::optional<test::AbsentProxy> proxy;
    test::RetriesOnVirtualTime retries(flow.time);
    if (way == u"service") {
      QVERIFY(service().failNext(kInit, 500, "Down"));
    } else if (way == u"answer") {
      flow.answerInit({{"userCode", "AB"}});
    } else {
      error = error.arg(proxy.emplace().address());
    }
    QVERIFY(!awaitTask(flow.auth.initSignIn()));
    QCOMPARE(flow.auth.signInError().value_or(QString()), error);
    QVERIFY(!flow.auth.isLoading());
    QCOMPARE(logs.contains("initSignIn failed: "), way != u"answer");
    QVERIFY(flow.browser.opened.isEmpty());
  }

  void aSecondStartWhileStartingDoesNothing() {
    SignIn flow(service());
    auto first = flow.auth.initSignIn();
    QVERIFY(flow.auth.isLoading());
    QVERIFY(!awaitTask(flow.auth.initSignIn()));
    QVERIFY(awaitTask(first));
    QCOMPARE(service().journal(kInit).size(), 1);
  }

  void pollingBeforeAStartFails() {
    SignIn flow(service());
    QVERIFY(!awaitTask(flow.auth.pollForApproval()));
    QCOMPARE(flow.auth.signInError(), std::optional<QString>("Sign-in was not started"));
    QCOMPARE(flow.polls(), 0);
  }

  void onlyWebAddressesAreOpened() {
    SignIn flow(service());
    test::LogCapture logs;
    flow.answerInit({{"deviceCode", "dc-1"}, {"verificationUriComplete", "file:///etc/passwd"}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    QVERIFY(flow.browser.opened.isEmpty());
    QVERIFY(logs.contains("Failed to open verification URL: "));
    // Nor offered to be opened by hand.
    QVERIFY(!flow.auth.browserOpened());
    QVERIFY(!flow.auth.verificationAddress());
  }

  // The waiting screen tells from this whether to point at the browser or show the address instead; the start
  // itself stands either way.
  void theBrowsersAnswerIsKept_data() {
    QTest::addColumn<bool>("opensAtStart");
    QTest::addColumn<bool>("opensAgain");
    QTest::newRow("opens, then fails") << true << false;
    QTest::newRow("fails, then opens") << false << true;
    QTest::newRow("fails twice") << false << false;
  }

  void theBrowsersAnswerIsKept() {
    QFETCH(bool, opensAtStart);
    QFETCH(bool, opensAgain);
    SignIn flow(service());
    flow.browser.accept = opensAtStart;

    QVERIFY(awaitTask(flow.auth.initSignIn()));
    QCOMPARE(flow.auth.browserOpened(), opensAtStart);

    QSignalSpy changes(&flow.auth, &StateHolder::changed);
    flow.browser.accept = opensAgain;
    QCOMPARE(flow.auth.openVerificationPage(), opensAgain);
    QCOMPARE(flow.auth.browserOpened(), opensAgain);
    QCOMPARE(changes.size(), opensAgain == opensAtStart ? 0 : 1);
    QCOMPARE(flow.browser.opened.size(), 2);
  }

  // Polls that get no readable answer start a run of failures at the moment the first of them was sent; any answer
  // that can be read ends it, whatever it says.
  void unreachableSinceFollowsThePolls() {
    SignIn flow(service());
    flow.answerInit({{"deviceCode", "dc-1"}, {"userCode", "AB"}, {"pollIntervalSeconds", 3}});
    QVERIFY(awaitTask(flow.auth.initSignIn()));
    const QDateTime start = flow.time.now();
    QVERIFY(service().failNext(kPoll, 503, "Down", 2));
    DevService::Answer unreadable;
    unreadable.status = 200;
    unreadable.body = QJsonObject{{"success", true}, {"data", QJsonObject{{"pollIntervalSeconds", "soon"}}}};
    flow.answerPolls({{}});  // an envelope whose data is empty: read, so the service is there
    QVERIFY(service().script(kPoll, unreadable));
    flow.answerPolls({{{"status", "pending"}}});
    QVERIFY(!flow.auth.unreachableSince());

    auto poll = flow.auth.pollForApproval();
    const std::optional<QDateTime> none;
    // After each round, once the loop rests: failed, failed, read, unreadable, read.
    for (const auto& expected :
         {std::optional(start), std::optional(start), none, std::optional(start.addSecs(9)), none}) {
      QTRY_VERIFY(flow.time.nextDue() == 3000ms);
      QCOMPARE(flow.auth.unreachableSince(), expected);
      flow.time.advance(3s);
    }
    QTRY_VERIFY(flow.time.nextDue() == 3000ms);
    flow.auth.cancelSignIn();
    flow.time.advance(3s);
    QVERIFY(!awaitTask(poll));
  }

  void theDeviceNameFallsBack() {
    SignIn flow(service());
    test::LogCapture logs;
    flow.device.name.reset();
    QCOMPARE(flow.auth.resolveDeviceName(), QStringLiteral("test-host"));
    QVERIFY(logs.contains("Failed to resolve device name: "));
    flow.device.host.clear();
    QCOMPARE(flow.auth.resolveDeviceName(), QStringLiteral("Unknown Device"));
    flow.device.name = QString();
    QCOMPARE(flow.auth.resolveDeviceName(), QString());
  }

  void theVersionTextJoinsVersionAndBuild() {
    SignIn flow(service());
    flow.auth.loadAppVersion();
    QCOMPARE(flow.auth.appVersionText(), std::optional<QString>("Version 1.0.013"));
  }
};

QTEST_GUILESS_MAIN(TestAuthProvider)
#include "test_auth_provider.moc"
