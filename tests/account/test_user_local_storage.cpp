#include "account/secret_box_token_protector.h"
#include "account/user_local_storage.h"
#include "await_task.h"
#include "fixed_app_paths.h"
#include "log_capture.h"
#include "shell/storage_service.h"
#include "virtual_time.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using test::awaitTask;

namespace {

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString jwtWith(const QByteArray& payload) {
  return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
         QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
         QStringLiteral(".c2lnbmF0dXJl");
}

// The token store of one run of the app over a support folder.
struct Tokens {
  explicit Tokens(const QString& folder) : paths(folder) { awaitTask(storage.init()); }
  test::FixedAppPaths paths;
  test::VirtualTime time;
  StorageService storage{paths};
  SecretBoxTokenProtector protector{paths};
  UserLocalStorage tokens{storage, protector, time, {"first_user_data", "second_user_data"}, {"unsent_work"}};
};

}  // namespace

class TestUserLocalStorage : public QObject {
  Q_OBJECT

 private slots:
  void tokensAreProtectedAtRestAndReadBackUnchanged() {
    QTemporaryDir dir;
    const QString access = jwtWith(R"({"exp":1767225600,"sub":"u-1"})");
    const QString refresh = QStringLiteral("refresh-Ω-") + QString(200, u'r');
    {
      Tokens run(dir.path());
      test::LogCapture logs;
      awaitTask(run.tokens.saveAuthSession(access));
      awaitTask(run.tokens.saveRefreshToken(refresh));
      QCOMPARE(run.tokens.getAccessToken(), access);
      QVERIFY(!logs.mentions(access) && !logs.mentions(refresh));
      QVERIFY(logs.contains("Auth session saved (expiry="));
    }
    const QByteArray onDisk = fileBytes(dir.filePath("vantrel_prefs.json"));
    QVERIFY(onDisk.contains("vantrel.access_token"));
    QVERIFY(!onDisk.contains(access.toUtf8()));
    QVERIFY(!onDisk.contains(access.section(u'.', 1, 1).toUtf8()));
    QVERIFY(!onDisk.contains("refresh-"));
    QCOMPARE(QFile(dir.filePath("vantrel_token.key")).permissions() & 0x0077, QFileDevice::Permissions());

    Tokens next(dir.path());
    QCOMPARE(next.tokens.getAccessToken(), access);
    QCOMPARE(next.tokens.getRefreshToken(), refresh);
    QVERIFY(next.tokens.hasAccessToken());
  }

  void aValueThatCannotBeOpenedReadsAsNone() {
    QTemporaryDir dir;
    {
      Tokens run(dir.path());
      awaitTask(run.tokens.saveAuthSession("opaque-token"));
    }
    QVERIFY(QFile::remove(dir.filePath("vantrel_token.key")));  // the key is gone
    Tokens run(dir.path());
    test::LogCapture logs;

    QCOMPARE(run.tokens.getAccessToken(), QString());
    QCOMPARE(run.tokens.getAccessToken(), QString());
    QCOMPARE(logs.count("stored access_token cannot be unprotected"), 1);
    QVERIFY(!logs.mentions("opaque-token"));
    // Presence is what start-up tests; the request then goes out without a token and meets a 401.
    QVERIFY(run.tokens.hasAccessToken());

    // A value copied in from elsewhere, in the clear, is not taken as a token either.
    awaitTask(run.storage.setString("refresh_token", "plain-refresh"));
    QCOMPARE(run.tokens.getRefreshToken(), QString());
  }

  void jwtExpiry_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<qint64>("expiryMs");  // -1: none
    QTest::addColumn<bool>("logsFailure");
    QTest::newRow("integer exp") << jwtWith(R"({"exp":1767225600})") << qint64(1767225600000) << false;
    QTest::newRow("fractional exp") << jwtWith(R"({"exp":1767225600.5})") << qint64(-1) << false;
    QTest::newRow("string exp") << jwtWith(R"({"exp":"1767225600"})") << qint64(-1) << false;
    QTest::newRow("no exp") << jwtWith(R"({"sub":"x"})") << qint64(-1) << false;
    QTest::newRow("two parts") << "abc.def" << qint64(-1) << false;
    QTest::newRow("not base64") << "a.%%%.c" << qint64(-1) << true;
    QTest::newRow("not json") << jwtWith("not json") << qint64(-1) << true;
    QTest::newRow("not utf-8") << jwtWith("{\"exp\":1,\"n\":\"\xff\"}") << qint64(-1) << true;
    QTest::newRow("not an object") << jwtWith("[1767225600]") << qint64(-1) << true;
    QTest::newRow("nested too deep") << jwtWith(QByteArray(5000, '[')) << qint64(-1) << true;
    // The stored form must read back in every zone: years 1970 to 9999 only, and no overflow of exp * 1000.
    QTest::newRow("epoch") << jwtWith(R"({"exp":0})") << qint64(0) << false;
    QTest::newRow("last day of 9999") << jwtWith(R"({"exp":253402214399})") << qint64(253402214399000) << false;
    QTest::newRow("year 10000") << jwtWith(R"({"exp":253402300800})") << qint64(-1) << true;
    QTest::newRow("before 1970") << jwtWith(R"({"exp":-1})") << qint64(-1) << true;
    QTest::newRow("largest 64-bit") << jwtWith(R"({"exp":9223372036854775807})") << qint64(-1) << true;
    QTest::newRow("beyond 64 bits") << jwtWith(R"({"exp":18446744073709551615})") << qint64(-1) << true;
    QTest::newRow("overflows times 1000") << jwtWith(R"({"exp":9223372036854776})") << qint64(-1) << true;
  }

  void jwtExpiry() {
    QFETCH(QString, token);
    QFETCH(qint64, expiryMs);
    QFETCH(bool, logsFailure);
    test::LogCapture logs;
    const auto expiry = UserLocalStorage::jwtExpiry(token);
    if (expiryMs < 0) {
      QVERIFY(!expiry);
    } else {
      QVERIFY(expiry);
      QCOMPARE(expiry->toMSecsSinceEpoch(), expiryMs);
    }
    QCOMPARE(logs.contains("JWT expiry parse failed: "), logsFailure);
  }

  void expiryIsStoredAsLocalTime() {
    QTemporaryDir dir;
    Tokens run(dir.path());
    awaitTask(run.tokens.saveAuthSession(jwtWith(R"({"exp":1767225600})")));
    const QDateTime expected = QDateTime::fromSecsSinceEpoch(1767225600).toLocalTime();
    QCOMPARE(run.storage.getString("token_expiry"),
             std::optional<QString>(expected.toString("yyyy-MM-ddTHH:mm:ss") + ".000"));

    awaitTask(run.tokens.saveAuthSession("not-a-jwt"));
    QCOMPARE(*run.tokens.getTokenExpiry(), run.time.now().addSecs(3600));
  }

  // Whatever exp a sign-in brings, the next start reads the expiry back (it used to sign the user out).
  void theLatestExpiryReadsBackOnTheNextStart() {
    QTemporaryDir dir;
    {
      Tokens run(dir.path());
      awaitTask(run.tokens.saveAuthSession(jwtWith(R"({"exp":253402214399})")));
    }
    Tokens next(dir.path());
    QVERIFY(next.tokens.getTokenExpiry());
    QCOMPARE(next.tokens.getTokenExpiry()->toSecsSinceEpoch(), 253402214399);
  }

  void aNewSignInDropsAnEarlierSessionsRefreshTokenAndData() {
    QTemporaryDir dir;
    Tokens run(dir.path());
    awaitTask(run.tokens.saveAuthSession("first-user-access"));
    awaitTask(run.tokens.saveRefreshToken("first-user-refresh"));
    awaitTask(run.storage.setString("first_user_data", "[{\"name\":\"First user's project\"}]"));
    awaitTask(run.storage.setString("unrelated", "kept"));

    awaitTask(run.tokens.saveSignIn(jwtWith(R"({"exp":1767225600})")));
    QCOMPARE(run.tokens.getRefreshToken(), QString());
    QCOMPARE(run.tokens.getTokenExpiry()->toSecsSinceEpoch(), 1767225600);
    Tokens next(dir.path());
    QVERIFY(!next.storage.containsKey("refresh_token"));
    QVERIFY(!next.storage.containsKey("first_user_data"));
    QCOMPARE(next.storage.getString("unrelated"), std::optional(QStringLiteral("kept")));

    // A refresh keeps the refresh token that it stores right after the access token.
    awaitTask(next.tokens.saveAuthSession("refreshed-access"));
    awaitTask(next.tokens.saveRefreshToken("second-refresh"));
    awaitTask(next.tokens.saveAuthSession("refreshed-again"));
    QCOMPARE(next.tokens.getRefreshToken(), QStringLiteral("second-refresh"));
  }

  // Unsent work belongs to the account that made it: another account's sign-in sets it aside, its owner's brings it
  // back, and no one else's sign-in sends it.
  void unsentWorkFollowsItsOwner() {
    QTemporaryDir dir;
    Tokens run(dir.path());
    const auto signIn = [&](const QByteArray& sub) {
      awaitTask(run.tokens.saveSignIn(jwtWith(R"({"exp":1767225600,"sub":")" + sub + R"("})")));
    };
    const auto work = [&] { return run.storage.getString("unsent_work"); };
    signIn("user-a");
    awaitTask(run.storage.setString("unsent_work", "[\"a's session\"]"));

    signIn("user-a");  // the same person again keeps it
    QCOMPARE(work(), std::optional(QStringLiteral("[\"a's session\"]")));

    signIn("user-b");
    QCOMPARE(work(), std::nullopt);
    awaitTask(run.storage.setString("unsent_work", "[\"b's session\"]"));

    signIn("user-a");
    QCOMPARE(work(), std::optional(QStringLiteral("[\"a's session\"]")));
    QVERIFY(!run.storage.containsKey(UserLocalStorage::heldKeyOf("unsent_work", "user-a")));
    signIn("user-b");
    QCOMPARE(work(), std::optional(QStringLiteral("[\"b's session\"]")));

    // A token that names no one (or names it in a form not kept) changes nothing.
    awaitTask(run.tokens.saveSignIn(jwtWith(R"({"exp":1767225600,"sub":"../../etc"})")));
    awaitTask(run.tokens.saveSignIn("opaque-token"));
    QCOMPARE(work(), std::optional(QStringLiteral("[\"b's session\"]")));
    QCOMPARE(run.storage.getString(UserLocalStorage::kDataOwner), std::optional(QStringLiteral("user-b")));
  }

  void clearingRemovesAllThree() {
    QTemporaryDir dir;
    Tokens run(dir.path());
    awaitTask(run.tokens.saveAuthSession("a"));
    awaitTask(run.tokens.saveRefreshToken("r"));
    awaitTask(run.tokens.clearAuthSession());
    QVERIFY(!run.tokens.hasAccessToken());
    QVERIFY(!run.storage.containsKey("refresh_token"));
    QVERIFY(!run.storage.containsKey("token_expiry"));
    QVERIFY(!run.tokens.getTokenExpiry());
  }
};

QTEST_GUILESS_MAIN(TestUserLocalStorage)
#include "test_user_local_storage.moc"
