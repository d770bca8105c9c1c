#include "core/logger.h"
#include "core/masking.h"
#include "core/state_holder.h"
#include "log_capture.h"

#include <QSignalSpy>
#include <QTest>

using vantrel::Masking;

class TestLogging : public QObject {
  Q_OBJECT

 private slots:
  void recordsReachCaptureSinks() {
    vantrel::test::LogCapture capture;
    vantrel::log("StorageService", "deleted corrupt prefs file: /x");
    vantrel::log("", "startup step \"window init\" failed: boom", "boom", "    at here");
    QCOMPARE(capture.count("deleted corrupt prefs file: "), 1);
    QCOMPARE(capture.records().at(0).tag, QStringLiteral("StorageService"));
    QCOMPARE(capture.records().at(1).text(), QStringLiteral("startup step \"window init\" failed: boom\n    at here"));
  }

  void maskingHidesSecretsAtEveryDepth() {
    const QString body = R"({"data":{"accessToken":"tok-A","user":{"refreshToken":"tok-R"}},)"
                         R"("list":[{"deviceCode":"dev-C"}],"message":"kept"})";
    const QString masked = Masking::membersInText(body, {"accessToken", "refreshToken", "deviceCode"});
    for (const char* secret : {"tok-A", "tok-R", "dev-C"}) QVERIFY2(!masked.contains(secret), qPrintable(masked));
    QVERIFY(masked.contains("kept"));
    QVERIFY(!Masking::secret("tok-A").contains("tok"));
  }

  // A body that does not parse still carries its tokens: only its size and a masked excerpt are shown.
  void unreadableBodiesShowNoTokenLikeRun_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("kept");
    const QString jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ1LTEiLCJleHAiOjE3NjcyMjU2MDB9.Zm9vYmFyYmF6cXV4LXNpZ25hdHVyZQ";
    const QString refresh = "r3fr35h_T0k3n-9f8e7d6c5b4a3f2e1d0c9b8a";
    QTest::newRow("stray byte after the tokens")
        << QString(R"({"success":true,"data":{"accessToken":")" + jwt + R"(","refreshToken":")" + refresh + R"("}}x)")
        << "success";
    QTest::newRow("cut inside the token") << QString(R"({"data":{"accessToken":")" + jwt.left(90)) << "data";
    QTest::newRow("a JWT in plain text") << QString("Bearer " + jwt + " was refused") << "was refused";
    QTest::newRow("token beyond the excerpt") << QString(QString(200, u'.') + refresh) << "....";
    QTest::newRow("nested too deep") << QString(QString(100000, u'[') + R"("accessToken":")" + jwt) << "[[[";
  }

  void unreadableBodiesShowNoTokenLikeRun() {
    QFETCH(QString, body);
    QFETCH(QString, kept);
    const QString masked = Masking::membersInText(body, {"accessToken", "refreshToken", "deviceCode"});
    for (const char* part : {"eyJ", "Zm9vYmFy", "r3fr35h", "9f8e7d6c"})
      QVERIFY2(!masked.contains(part), qPrintable(masked));
    QVERIFY2(masked.contains(kept), qPrintable(masked));
    QVERIFY2(masked.contains(QString::number(body.toUtf8().size()) + " bytes"), qPrintable(masked));
    QVERIFY(masked.size() < 200);
  }

  // An address's login is masked wherever the address stands in a message; the rest stays readable.
  void addressLoginsAreMasked_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("Qt's cache key") << "overriding active cache entry 'auth:proxy-http://dana@127.0.0.1:3128#Company'"
                                    << "overriding active cache entry 'auth:proxy-http://***@127.0.0.1:3128#Company'";
    QTest::newRow("user and password") << "proxy http://dana:s3cret@proxy.example:3128 refused"
                                       << "proxy http://***@proxy.example:3128 refused";
    QTest::newRow("an @ in the password") << "http://dana:p@ss@proxy.example"
                                          << "http://***@proxy.example";
    QTest::newRow("two addresses") << "https://a:b@one.example and socks5://c@two.example"
                                   << "https://***@one.example and socks5://***@two.example";
    QTest::newRow("no login") << "GET https://vantrel.example/api/v1/users/me"
                              << "GET https://vantrel.example/api/v1/users/me";
    QTest::newRow("an e-mail address") << "signed in as dana@corp.example"
                                       << "signed in as dana@corp.example";
  }

  void addressLoginsAreMasked() {
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(Masking::addressLogins(text), masked);
  }

  // Deep but within bounds, a body is masked by key and kept whole.
  void deepReadableBodiesAreMaskedByKey() {
    const QString body = QString(60, u'[') + R"({"accessToken":"tok-A"})" + QString(60, u']');
    const QString masked = Masking::membersInText(body, {"accessToken"});
    QVERIFY(!masked.contains("tok-A"));
    QVERIFY(masked.contains(R"({"accessToken":"***"})"));
  }

  void stateHolderNotifiesOnStateAndError() {
    vantrel::StateHolder holder;
    QSignalSpy changed(&holder, &vantrel::StateHolder::changed);
    QCOMPARE(holder.state(), vantrel::ViewState::Idle);
    QCOMPARE(holder.errorMessage(), QStringLiteral("Unknown Error"));
    holder.setState(vantrel::ViewState::Busy);
    holder.setError("Could not load your profile");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(holder.state(), vantrel::ViewState::Error);
    QCOMPARE(holder.errorMessage(), QStringLiteral("Could not load your profile"));
  }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "test_logging.moc"
