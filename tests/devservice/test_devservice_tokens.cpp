#include "contract_client.h"
#include "shared_dev_service.h"

#include <QJsonDocument>
#include <QTest>

#include <memory>

using vantrel::test::ContractClient;
using vantrel::test::DevService;
using vantrel::test::DevServiceSuite;

namespace {

const QString kMe = QStringLiteral("/api/v1/users/me");
const QString kRefresh = QStringLiteral("/api/v1/auth/tokens/refresh");

QByteArray base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The token with one of its three parts replaced.
QString withPart(const QString& token, int index, const QByteArray& part) {
  QList<QByteArray> parts = token.toLatin1().split('.');
  parts[index] = part;
  return QString::fromLatin1(parts.join('.'));
}

QByteArray decodedPart(const QString& token, int index) {
  return QByteArray::fromBase64(token.toLatin1().split('.').value(index),
                                QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

class TestDevServiceTokens : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<ContractClient> m_client;

  // The Authorization header a row of the refusal table sends; null for none.
  QByteArray authorizationFor(const QString& kind) {
    if (kind == "none") return {};
    if (kind == "empty bearer") return "Bearer ";
    if (kind == "basic") return "Basic ZGFuYTpzZWNyZXQ=";
    if (kind == "not a jwt") return "Bearer not-a-token";
    const QString good = service().issueAccessToken();
    if (kind == "good") return "Bearer " + good.toLatin1();
    if (kind == "alg none") {
      return "Bearer " + withPart(withPart(good, 0, base64Url(R"({"alg":"none","typ":"JWT"})")), 2, "").toLatin1();
    }
    if (kind == "signed with another key")
      return "Bearer " + withPart(good, 2, base64Url(QByteArray(32, 'k'))).toLatin1();
    if (kind == "payload altered") {
      QJsonObject claims = QJsonDocument::fromJson(decodedPart(good, 1)).object();
      claims["exp"] = claims["exp"].toInteger() + 86400;
      return "Bearer " + withPart(good, 1, base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact))).toLatin1();
    }
    if (kind == "byte outside base64url") {
      // A byte above 0x7F where the signature has '_': a lax decoder reads both the same and lets the token in.
      for (int attempt = 0; attempt < 64; ++attempt) {
        QByteArray token = service().issueAccessToken().toLatin1();
        const qsizetype underscore = token.indexOf('_', token.lastIndexOf('.'));
        if (underscore < 0) continue;
        token[underscore] = char(0xc3);
        return "Bearer " + token;
      }
      return "no signature with '_'";
    }
    if (kind == "expired") return "Bearer " + service().issueAccessToken(-1).toLatin1();
    if (kind == "expired by control") {
      if (!service().expireAllTokens()) return "control failed";
      return "Bearer " + good.toLatin1();
    }
    if (kind == "issued before a reset") {
      if (!service().reset()) return "control failed";
      return "Bearer " + good.toLatin1();
    }
    if (kind == "refresh token") return "Bearer " + service().issueRefreshToken().toLatin1();
    return "unknown row";
  }

  void initTest() override { m_client = std::make_unique<ContractClient>(service().origin()); }

 private slots:
  void bearerTokensAreChecked_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("good") << "good" << 200 << "Profile retrieved";
    QTest::newRow("no header") << "none" << 401 << "Authentication required";
    QTest::newRow("bearer without token") << "empty bearer" << 401 << "Authentication required";
    QTest::newRow("another scheme") << "basic" << 401 << "Bearer scheme";
    QTest::newRow("malformed") << "not a jwt" << 401 << "Malformed token";
    QTest::newRow("unsigned (alg none)") << "alg none" << 401 << "Malformed token";
    QTest::newRow("badly signed") << "signed with another key" << 401 << "Invalid token signature";
    QTest::newRow("payload altered after signing") << "payload altered" << 401 << "Invalid token signature";
    QTest::newRow("signature with a byte outside base64url") << "byte outside base64url" << 401 << "Malformed token";
    QTest::newRow("expired") << "expired" << 401 << "Token has expired";
    QTest::newRow("expired by control") << "expired by control" << 401 << "Token has expired";
    QTest::newRow("unknown") << "issued before a reset" << 401 << "Unknown token";
    QTest::newRow("refresh token as access token") << "refresh token" << 401 << "refresh token cannot be used";
  }

  void bearerTokensAreChecked() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QByteArray authorization = authorizationFor(kind);
    const ContractClient::Headers headers =
        authorization.isNull() ? ContractClient::Headers() : ContractClient::Headers{{"Authorization", authorization}};

    for (const QString& path : {kMe, QStringLiteral("/api/v1/me/projects")}) {
      const auto reply = m_client->get(path, headers);
      QCOMPARE(reply.status, status);
      if (status == 401) {
        QVERIFY2(reply.message().contains(message, Qt::CaseInsensitive), qPrintable(reply.message()));
        QCOMPARE(reply.json.value("success").toBool(true), false);
        QCOMPARE(reply.json.value("statusCode").toInt(), 401);
        QCOMPARE(reply.header("WWW-Authenticate"), "Bearer");
      }
    }
    const auto stop = m_client->post("/api/v1/me/tracking/stop", {}, "application/json", headers);
    QCOMPARE(stop.status, status == 200 ? 404 : 401);  // a good token reaches the endpoint: no timer to stop
  }

  void refreshIssuesAWorkingPairOfTokens() {
    // Its own service: the token lifetime is a start-up option, and the other tests need the default.
    DevService service({.tokenLifetimeSeconds = 90});
    QVERIFY2(service.isRunning(), qPrintable(service.errorString()));
    const ContractClient client(service.origin());
    const QString refreshToken = service.issueRefreshToken();
    QVERIFY2(!refreshToken.isEmpty(), qPrintable(service.errorString()));

    const auto refreshed = client.get(kRefresh, ContractClient::bearer(refreshToken));
    QCOMPARE(refreshed.status, 200);
    const QString access = refreshed.data().value("accessToken").toString();
    const QString nextRefresh = refreshed.data().value("refreshToken").toString();
    QVERIFY(!access.isEmpty() && !nextRefresh.isEmpty() && nextRefresh != refreshToken);
    const QJsonObject claims = QJsonDocument::fromJson(decodedPart(access, 1)).object();
    QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 90);

    QCOMPARE(client.get(kMe, ContractClient::bearer(access)).status, 200);
    QCOMPARE(client.get(kRefresh, ContractClient::bearer(nextRefresh)).status, 200);
    // Refresh tokens are not single-use: the app may run two refreshes side by side.
    QCOMPARE(client.get(kRefresh, ContractClient::bearer(refreshToken)).status, 200);
  }

  void refreshRefusesWhatIsNotAGoodRefreshToken_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("no header") << "none"
                               << "Authentication required";
    QTest::newRow("access token") << "access"
                                  << "access token cannot be used to refresh";
    QTest::newRow("expired by control") << "expired"
                                        << "Token has expired";
    QTest::newRow("badly signed") << "forged"
                                  << "Invalid token signature";
  }

  void refreshRefusesWhatIsNotAGoodRefreshToken() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    ContractClient::Headers headers;
    if (kind == "access") headers = ContractClient::bearer(service().issueAccessToken());
    if (kind == "forged")
      headers = ContractClient::bearer(withPart(service().issueRefreshToken(), 2, base64Url(QByteArray(32, 'k'))));
    if (kind == "expired") {
      headers = ContractClient::bearer(service().issueRefreshToken());
      QVERIFY(service().expireAllTokens());
    }
    const auto reply = m_client->get(kRefresh, headers);
    QCOMPARE(reply.status, 401);
    QVERIFY2(reply.message().contains(message, Qt::CaseInsensitive), qPrintable(reply.message()));
    QVERIFY(!reply.data().contains("accessToken"));
  }
};

QTEST_GUILESS_MAIN(TestDevServiceTokens)
#include "test_devservice_tokens.moc"
