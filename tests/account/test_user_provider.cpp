#include "account/user_provider.h"
#include "account/user_service.h"
#include "await_task.h"
#include "client_under_test.h"
#include "log_capture.h"
#include "shared_dev_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using vantrel::UserProvider;
using vantrel::UserService;
using vantrel::ViewState;
using vantrel::test::ClientUnderTest;
using vantrel::test::DevService;
using vantrel::test::DevServiceSuite;
using vantrel::test::LogCapture;

Q_DECLARE_METATYPE(vantrel::ViewState)

namespace {

const QString kMe = QStringLiteral("/api/v1/users/me");

// The provider wired to the local service as the app wires it, signed in as the seed user. Time is virtual so no
// time-out or back-off can fire while a test runs; only the loopback replies move things on.
struct SignedIn {
  DevService& service;
  ClientUnderTest under{service.origin()};
  std::unique_ptr<UserService> users;
  std::unique_ptr<UserProvider> provider;
  QList<ViewState> seenStates;

  explicit SignedIn(DevService& service) : service(service) {
    under.tokens.accessToken = service.issueAccessToken();
    under.tokens.refreshToken = service.issueRefreshToken();
    users = std::make_unique<UserService>(under.client);
    provider = std::make_unique<UserProvider>(*users);
    QObject::connect(provider.get(), &UserProvider::changed, provider.get(),
                     [this] { seenStates << provider->state(); });
  }

  bool ready() const { return service.isRunning() && !under.tokens.accessToken.isEmpty(); }
  bool fetch() { return vantrel::test::awaitTask(provider->fetchUserProfile()); }

  // Answers the next users/me request with this status and body, sent as JSON byte for byte.
  bool answerNext(int status, const QByteArray& body) {
    DevService::Answer answer;
    answer.status = status;
    answer.rawBody = body;
    answer.contentType = "application/json";
    return service.script(kMe, answer);
  }
};

}  // namespace

class TestUserProvider : public DevServiceSuite {
  Q_OBJECT

 private slots:
  void startsIdleWithNoResponse() {
    SignedIn user(service());
    QCOMPARE(user.provider->state(), ViewState::Idle);
    QCOMPARE(user.provider->errorMessage(), QStringLiteral("Unknown Error"));
    QVERIFY(!user.provider->profileResponse());
    QVERIFY(!user.provider->profile());
  }

  void loadsTheProfileAsTheSignedInUser() {
    SignedIn user(service());
    QVERIFY2(user.ready(), qPrintable(user.service.errorString()));

    QVERIFY(user.fetch());

    QCOMPARE(user.seenStates, (QList<ViewState>{ViewState::Busy, ViewState::DataFetched}));
    const auto& response = *user.provider->profileResponse();
    QCOMPARE(response.success, true);
    QVERIFY(response.timestamp && response.timestamp->isValid());
    const auto profile = user.provider->profile();
    QVERIFY(profile);
    QCOMPARE(profile->firstName, QStringLiteral("Dana"));
    QCOMPARE(profile->screenshotsPerTenMinutes, 1);
    QVERIFY(profile->notificationSettings);
    QCOMPARE(vantrel::profileDisplayName(profile), QStringLiteral("Dana Whitfield"));

    const QJsonArray requests = user.service.journal(kMe);
    QCOMPARE(requests.size(), 1);
    const QJsonObject request = requests.first().toObject();
    QCOMPARE(request.value("method").toString(), QStringLiteral("GET"));
    QVERIFY2(!request.value("tokenId").isNull(), "sent without the bearer token");
    const QJsonObject headers = request.value("headers").toObject();
    QCOMPARE(headers.value("accept").toString(), QStringLiteral("application/json"));
    QCOMPARE(headers.value("content-type").toString(), QStringLiteral("application/json"));
  }

  // The answer is held as it came: members of loose type keep their JSON value, missing settings stay none.
  void holdsTheAnswerAsItCame() {
    SignedIn user(service());
    QVERIFY2(user.ready(), qPrintable(user.service.errorString()));
    QVERIFY(user.answerNext(200, R"({"success":true,"data":{"id":"u-1","displayName":42},)"
                                 R"("timestamp":"2026-03-02T09:00:00.000Z"})"));

    QVERIFY(user.fetch());

    const auto profile = user.provider->profile();
    QVERIFY(profile);
    QVERIFY(profile->displayName.is_number_integer());
    QCOMPARE(QByteArray::fromStdString(profile->toJson()["displayName"].dump()), QByteArray("42"));
    QVERIFY(!profile->notificationSettings);
    QCOMPARE(user.provider->profileResponse()->timestamp, QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
  }

  // Each case follows a good fetch, to show what happens to the answer already held.
  void outcomes_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<ViewState>("state");
    QTest::addColumn<QString>("failure");  // the logged error text; "*" for any; empty: nothing logged

    QTest::newRow("success false, data null")
        << 200 << QByteArray(R"({"success":false,"data":null})") << ViewState::NoDataAvailable << QString();
    QTest::newRow("no data member") << 200 << QByteArray(R"({"success":true})") << ViewState::NoDataAvailable
                                    << QString();
    QTest::newRow("interval as text") << 200
                                      << QByteArray(R"({"success":true,"data":{"firstName":"Ann",)"
                                                    R"("screenshotIntervalMinutes":"10"}})")
                                      << ViewState::Error << "*";
    QTest::newRow("settings member as text")
        << 200 << QByteArray(R"({"success":true,"data":{"notificationSettings":{"emailNotifications":"yes"}}})")
        << ViewState::Error << "*";
    QTest::newRow("data not an object") << 200 << QByteArray(R"({"success":true,"data":"me"})") << ViewState::Error
                                        << "*";
    QTest::newRow("success as text") << 200 << QByteArray(R"({"success":"true","data":{}})") << ViewState::Error << "*";
    QTest::newRow("timestamp not a date-time")
        << 200 << QByteArray(R"({"success":true,"data":{},"timestamp":"yesterday"})") << ViewState::Error << "*";
    QTest::newRow("body not JSON") << 200 << QByteArray("<html>maintenance</html>") << ViewState::Error << "*";
    QTest::newRow("body a list") << 200 << QByteArray("[]") << ViewState::Error << "*";
    QTest::newRow("server error") << 500 << QByteArray(R"({"success":false,"statusCode":500,"message":"Boom"})")
                                  << ViewState::Error << "Boom";
    QTest::newRow("not found") << 404 << QByteArray(R"({"success":false,"message":"No such user"})") << ViewState::Error
                               << "No such user";
  }

  void outcomes() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(ViewState, state);
    QFETCH(QString, failure);
    SignedIn user(service());
    QVERIFY2(user.ready(), qPrintable(user.service.errorString()));
    QVERIFY(user.fetch());
    QVERIFY(user.answerNext(status, body));
    user.seenStates.clear();
    LogCapture logs;

    const bool loaded = user.fetch();

    QVERIFY(!loaded);
    QCOMPARE(user.seenStates, (QList<ViewState>{ViewState::Busy, state}));
    QCOMPARE(user.provider->state(), state);
    const auto& response = user.provider->profileResponse();
    QVERIFY(response);
    std::vector<vantrel::LogRecord> failures;
    for (const auto& record : logs.records()) {
      if (record.tag == u"UserProvider") failures.push_back(record);
    }

    if (state == ViewState::NoDataAvailable) {
      QCOMPARE(user.provider->errorMessage(), QStringLiteral("Unknown Error"));
      QVERIFY2(!response->data, "the earlier profile outlived an answer without one");
      QVERIFY(failures.empty());
      return;
    }
    QCOMPARE(user.provider->errorMessage(), QStringLiteral("Could not load your profile"));
    QVERIFY2(response->data && response->data->firstName == u"Dana", "the earlier answer was not kept");
    QCOMPARE(failures.size(), size_t(1));
    const auto& record = failures.front();
    QVERIFY2(record.message.startsWith(u"fetchUserProfile failed: "), qPrintable(record.message));
    if (failure != u"*") QCOMPARE(record.message, QString(u"fetchUserProfile failed: " % failure));
    QVERIFY(!record.trace.isEmpty());
    QVERIFY(record.text().contains(QString(u'\n' % record.trace)));
  }

  // A failure before any answer leaves the provider with no response at all, which the screens fall back on.
  void aFirstFetchThatFailsHoldsNoResponse() {
    SignedIn user(service());
    QVERIFY2(user.ready(), qPrintable(user.service.errorString()));
    QVERIFY(user.service.failNext(kMe, 500, QStringLiteral("Boom")));

    QVERIFY(!user.fetch());

    QCOMPARE(user.provider->state(), ViewState::Error);
    QVERIFY(!user.provider->profileResponse());
    QCOMPARE(vantrel::profileDisplayName(user.provider->profile()), QStringLiteral("Your account"));
  }

  // Back to a good answer after a failure: the state and the profile follow the newest answer.
  void recoversOnTheNextGoodAnswer() {
    SignedIn user(service());
    QVERIFY2(user.ready(), qPrintable(user.service.errorString()));
    QVERIFY(user.answerNext(200, R"({"success":true,"data":{"screenshotsPerTenMinutes":"2"}})"));
    QVERIFY(!user.fetch());
    QVERIFY(user.service.setProfileFields(QJsonObject{{"firstName", "Robin"}}));

    QVERIFY(user.fetch());

    QCOMPARE(user.provider->state(), ViewState::DataFetched);
    QCOMPARE(user.provider->profile()->firstName, QStringLiteral("Robin"));
  }
};

QTEST_GUILESS_MAIN(TestUserProvider)
#include "test_user_provider.moc"
