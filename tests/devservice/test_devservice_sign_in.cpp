#include "contract_client.h"
#include "shared_dev_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using vantrel::test::ContractClient;
using vantrel::test::DevService;
using vantrel::test::DevServiceSuite;

namespace {

const QString kInit = QStringLiteral("/api/v1/auth/desktop/init");
const QString kPoll = QStringLiteral("/api/v1/auth/desktop/poll");
const QString kDemoUserId = QStringLiteral("5b0c1a52-3d7e-4f38-9a61-2c4d8e9f1a07");

QJsonObject jwtPart(const QString& token, int index) {
  const QByteArray part = token.toLatin1().split('.').value(index);
  return QJsonDocument::fromJson(
             QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
      .object();
}

QString formToken(const QByteArray& page) {
  static const QRegularExpression field(QStringLiteral("name=\"formToken\" value=\"([^\"]+)\""));
  return field.match(QString::fromUtf8(page)).captured(1);
}

}  // namespace

class TestDevServiceSignIn : public DevServiceSuite {
  Q_OBJECT

  struct SignIn {
    QString deviceCode;
    QString userCode;
    QJsonObject data;
  };

  std::unique_ptr<ContractClient> m_client;

  SignIn startSignIn(const QString& deviceName = QStringLiteral("Test laptop")) {
    const auto reply = m_client->postJson(kInit, {{"deviceName", deviceName}});
    const QJsonObject data = reply.data();
    return {data.value("deviceCode").toString(), data.value("userCode").toString(), data};
  }

  ContractClient::Reply poll(const QString& deviceCode) {
    return m_client->postJson(kPoll, {{"deviceCode", deviceCode}});
  }

  QString pollStatus(const QString& deviceCode) { return poll(deviceCode).data().value("status").toString(); }

  // Submits the approval page's form as a browser would after a click.
  ContractClient::Reply submitPage(const QString& userCode, const QString& token, const QString& decision) {
    QUrlQuery form;
    form.addQueryItem("userCode", userCode);
    if (!token.isNull()) form.addQueryItem("formToken", token);
    form.addQueryItem("decision", decision);
    return m_client->post("/device", form.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
  }

  QString tokenFromPage(const QString& userCode) { return formToken(m_client->get("/device?code=" + userCode).body); }

  void initTest() override { m_client = std::make_unique<ContractClient>(service().origin()); }

 private slots:
  void initAnswersUnguessableCodesAndTheVerificationPage() {
    const auto reply = m_client->postJson(kInit, {{"deviceName", "Test laptop"}});
    QCOMPARE(reply.status, 201);
    QCOMPARE(reply.json.value("success").toBool(), true);
    QCOMPARE(reply.json.value("statusCode").toInt(), 201);
    QVERIFY(reply.json.value("timestamp").toString().endsWith('Z'));
    const QJsonObject data = reply.data();
    const QString userCode = data.value("userCode").toString();
    QVERIFY2(QRegularExpression("^[A-Z]{4}-[A-Z]{4}$").match(userCode).hasMatch(), qPrintable(userCode));
    QVERIFY(data.value("deviceCode").toString().size() >= 43);
    QCOMPARE(data.value("verificationUri").toString(), service().origin() + "/device");
    QCOMPARE(data.value("verificationUriComplete").toString(), service().origin() + "/device?code=" + userCode);
    QCOMPARE(data.value("expiresInSeconds").toInteger(), 600);
    QCOMPARE(data.value("pollIntervalSeconds").toInteger(), 3);

    const SignIn other = startSignIn();
    QVERIFY(other.deviceCode != data.value("deviceCode").toString());
    QVERIFY(other.userCode != userCode);
  }

  void approvalOnThePageSignsTheDeviceInOnce() {
    const SignIn signIn = startSignIn();
    QCOMPARE(pollStatus(signIn.deviceCode), "pending");

    const QString pagePath = QUrl(signIn.data.value("verificationUriComplete").toString())
                                 .toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
    const auto page = m_client->get(pagePath);
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains(signIn.userCode.toUtf8()));
    QVERIFY(page.body.contains("Test laptop"));
    QVERIFY(page.body.contains(">Approve<") && page.body.contains(">Deny<"));
    QCOMPARE(page.header("X-Frame-Options"), "DENY");
    const QString token = formToken(page.body);
    QVERIFY(!token.isEmpty());

    const auto decided = submitPage(signIn.userCode, token, "approve");
    QCOMPARE(decided.status, 200);
    QVERIFY(decided.body.contains("Device approved"));

    const auto approved = poll(signIn.deviceCode);
    const QJsonObject data = approved.data();
    QCOMPARE(data.value("status").toString(), "approved");
    QVERIFY(!data.value("sessionId").toString().isEmpty());
    const QJsonObject user = data.value("user").toObject();
    QCOMPARE(user.value("id").toString(), kDemoUserId);
    QCOMPARE(user.value("firstName").toString(), "Dana");
    QVERIFY(!user.value("email").toString().isEmpty());

    const QString accessToken = data.value("accessToken").toString();
    QCOMPARE(accessToken.count('.'), 2);
    QCOMPARE(jwtPart(accessToken, 0).value("alg").toString(), "HS256");
    const QJsonObject claims = jwtPart(accessToken, 1);
    QVERIFY(claims.value("exp").isDouble());
    QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 3600);
    QCOMPARE(claims.value("sub").toString(), kDemoUserId);
    QCOMPARE(m_client->get("/api/v1/users/me", ContractClient::bearer(accessToken)).status, 200);

    QCOMPARE(pollStatus(signIn.deviceCode), "consumed");
    QCOMPARE(m_client->get(pagePath).status, 410);
  }

  void denialOnThePageEndsTheSignIn() {
    const SignIn signIn = startSignIn();
    const auto decided = submitPage(signIn.userCode, tokenFromPage(signIn.userCode), "deny");
    QCOMPARE(decided.status, 200);
    QVERIFY(decided.body.contains("denied"));
    const auto answer = poll(signIn.deviceCode);
    QCOMPARE(answer.data().value("status").toString(), "expired");
    QVERIFY(!answer.data().contains("accessToken"));
  }

  void formsThePageDidNotIssueAreRefused_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("useOtherSignInsToken");
    QTest::newRow("no token") << QString() << false;
    QTest::newRow("empty token") << QString("") << false;
    QTest::newRow("made-up token") << QString("bm90LWEtdG9rZW4tdGhlLXNlcnZpY2UtaXNzdWVk") << false;
    QTest::newRow("token shown for another sign-in") << QString() << true;
  }

  void formsThePageDidNotIssueAreRefused() {
    QFETCH(QString, token);
    QFETCH(bool, useOtherSignInsToken);
    const SignIn target = startSignIn();
    tokenFromPage(target.userCode);  // the target's own page has been shown too
    if (useOtherSignInsToken) token = tokenFromPage(startSignIn().userCode);

    const auto refused = submitPage(target.userCode, token, "approve");
    QCOMPARE(refused.status, 403);
    QCOMPARE(pollStatus(target.deviceCode), "pending");
  }

  void aFormTokenDecidesOnlyOnce() {
    const SignIn signIn = startSignIn();
    const QString token = tokenFromPage(signIn.userCode);
    QCOMPARE(submitPage(signIn.userCode, token, "deny").status, 200);
    QCOMPARE(submitPage(signIn.userCode, token, "approve").status, 403);
    QCOMPARE(pollStatus(signIn.deviceCode), "expired");
  }

  void theDeadlineExpiresASignIn() {
    const SignIn signIn = startSignIn();
    QVERIFY(service().advanceClock(std::chrono::seconds(599)));
    QCOMPARE(pollStatus(signIn.deviceCode), "pending");
    QVERIFY(service().advanceClock(std::chrono::seconds(1)));
    QCOMPARE(pollStatus(signIn.deviceCode), "expired");
    QVERIFY(!service().approveSignIn(signIn.userCode));
    QCOMPARE(m_client->get("/device?code=" + signIn.userCode).status, 410);
  }

  void controlDecidesByUserCode_data() {
    QTest::addColumn<bool>("approve");
    QTest::addColumn<bool>("asTyped");
    QTest::addColumn<QString>("status");
    QTest::newRow("approve") << true << false << "approved";
    QTest::newRow("deny") << false << false << "expired";
    QTest::newRow("approve, code typed in lower case without hyphen") << true << true << "approved";
  }

  void controlDecidesByUserCode() {
    QFETCH(bool, approve);
    QFETCH(bool, asTyped);
    QFETCH(QString, status);
    const SignIn signIn = startSignIn();
    const QString code = asTyped ? signIn.userCode.toLower().remove('-') : signIn.userCode;
    QVERIFY2(approve ? service().approveSignIn(code) : service().denySignIn(code), qPrintable(service().errorString()));
    QCOMPARE(pollStatus(signIn.deviceCode), status);
    const QJsonArray listed = service().signIns();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().toObject().value("userCode").toString(), signIn.userCode);
  }

  void anUnknownDeviceCodeIsRefused() {
    startSignIn();
    const auto reply = poll(QStringLiteral("not-a-device-code-this-service-issued"));
    QCOMPARE(reply.status, 404);
    QCOMPARE(reply.json.value("success").toBool(true), false);
    QVERIFY(!reply.message().isEmpty());
  }

  void theDeviceNameIsEscapedOnThePages() {
    const SignIn signIn = startSignIn(QStringLiteral("<script>alert('x')</script> & co"));
    const auto page = m_client->get("/device?code=" + signIn.userCode);
    QVERIFY(!page.body.contains("<script>"));
    QVERIFY(page.body.contains("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; co"));
    const auto overview = m_client->get("/");
    QCOMPARE(overview.status, 200);
    QVERIFY(!overview.body.contains("<script>"));
  }

  void theOverviewNamesNoUserBeforeAnApproval_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("named");
    // Approvals first: the rows after them also show that a reset forgets them.
    QTest::newRow("a sign-in was approved") << "approve" << true;
    QTest::newRow("an approval was collected by the app") << "collect" << true;
    QTest::newRow("no sign-in since the reset") << "none" << false;
    QTest::newRow("a sign-in waits for approval") << "pending" << false;
    QTest::newRow("a sign-in was denied") << "deny" << false;
    QTest::newRow("a sign-in expired") << "expire" << false;
  }

  void theOverviewNamesNoUserBeforeAnApproval() {
    QFETCH(QString, step);
    QFETCH(bool, named);
    if (step != "none") {
      const SignIn signIn = startSignIn();
      if (step == "deny") QVERIFY(service().denySignIn(signIn.userCode));
      if (step == "expire") QVERIFY(service().advanceClock(std::chrono::seconds(600)));
      if (step == "approve" || step == "collect") QVERIFY(service().approveSignIn(signIn.userCode));
      if (step == "collect") QCOMPARE(pollStatus(signIn.deviceCode), "approved");
    }
    const auto overview = m_client->get("/");
    QCOMPARE(overview.status, 200);
    for (const QByteArray name : {"dana", "whitfield", "signed-in user"}) {
      QVERIFY2(overview.body.toLower().contains(name) == named, name.constData());
    }
  }

  void autoApproveApprovesAtTheFirstPollWithTheConfiguredLifetime() {
    // Its own service: the options under test are start-up options, and the other tests need them off.
    DevService service({.autoApprove = true, .tokenLifetimeSeconds = 120});
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    const ContractClient client(service.origin());
    const QString deviceCode =
        client.postJson(kInit, {{"deviceName", "Test laptop"}}).data().value("deviceCode").toString();
    const QJsonObject first = client.postJson(kPoll, {{"deviceCode", deviceCode}}).data();
    QCOMPARE(first.value("status").toString(), "approved");
    const QJsonObject claims = jwtPart(first.value("accessToken").toString(), 1);
    QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 120);
    QCOMPARE(client.postJson(kPoll, {{"deviceCode", deviceCode}}).data().value("status").toString(), "consumed");
  }
};

QTEST_GUILESS_MAIN(TestDevServiceSignIn)
#include "test_devservice_sign_in.moc"
