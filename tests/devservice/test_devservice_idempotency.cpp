// A tracker killed between the service storing an upload and the tracker noting it sends the upload again after a
// restart, under the same Idempotency-Key: the service must answer it as before and store nothing new.
#include "contract_client.h"
#include "shared_dev_service.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using vantrel::test::ContractClient;
using vantrel::test::DevService;
using vantrel::test::DevServiceSuite;

namespace {

const QString kWebsite = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\0\0\0\rIHDR pixels", 15);

QString tracking(const QString& action) {
  return QStringLiteral("/api/v1/me/tracking/") + action;
}

// What a test sends: `variant` makes a different request of the same kind; a refused one breaks a rule of the
// endpoint.
struct Sending {
  QString action;  // "screenshots" or "activities"
  int variant = 0;
  bool refused = false;
};

ContractClient::Reply send(const ContractClient& client, const ContractClient::Headers& headers,
                           const QString& timeLogId, const Sending& sending) {
  const QString minute = QStringLiteral("2026-03-02T09:%1:00Z").arg(10 + sending.variant);
  if (sending.action == u"screenshots") {
    QList<ContractClient::Part> parts{{"timeLogId", timeLogId.toUtf8(), {}, {}},
                                      {"capturedAt", minute.toUtf8(), {}, {}}};
    const QByteArray name = "screenshot_177244260" + QByteArray::number(sending.variant) + "_mon0.png";
    if (!sending.refused) parts.append({"file", kPng, name, "image/png"});
    return client.postMultipart(tracking(sending.action), parts, headers);
  }
  const QString end = sending.refused ? QStringLiteral("2026-03-02T08:00:00Z") : minute;
  const QJsonObject window{{"windowStart", "2026-03-02T09:00:00Z"}, {"windowEnd", end}, {"keyboardStrokes", 4}};
  return client.postJson(tracking(sending.action), {{"timeLogId", timeLogId}, {"activities", QJsonArray{window}}},
                         headers);
}

}  // namespace

class TestDevServiceIdempotency : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<ContractClient> m_client;
  ContractClient::Headers m_auth;
  QString m_timeLogId;

  ContractClient::Headers withKey(const QByteArray& key) const {
    ContractClient::Headers headers = m_auth;
    if (!key.isNull()) headers.append({"Idempotency-Key", key});
    return headers;
  }

  // The screenshots or activity windows the time log holds.
  static qsizetype storedIn(DevService& service, const QString& action) {
    const QJsonArray logs = service.timeLogs();
    if (logs.size() != 1) return -1;
    return logs.first().toObject().value(action == u"screenshots" ? "screenshots" : "activities").toArray().size();
  }

  void initTest() override {
    m_client = std::make_unique<ContractClient>(service().origin());
    m_auth = ContractClient::bearer(service().issueAccessToken());
    m_timeLogId = m_client->postJson(tracking("start"), {{"projectId", kWebsite}}, m_auth)
                      .data()
                      .value("timeLog")
                      .toObject()
                      .value("id")
                      .toString();
  }

  static void addPathRows(const std::function<void(const QString&, const QString&)>& rows) {
    for (const QString& action : {QStringLiteral("screenshots"), QStringLiteral("activities")})
      rows(action, action + ": ");
  }

 private slots:
  void aRequestSentAgainIsStoredOnce_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("firstTry");  // answered, failed (a scripted 500), refused (a bad body), dropped
    QTest::addColumn<QByteArray>("firstKey");
    QTest::addColumn<QByteArray>("secondKey");
    QTest::addColumn<bool>("sameRequest");
    QTest::addColumn<int>("secondStatus");
    QTest::addColumn<bool>("replayed");
    QTest::addColumn<int>("stored");
    const QByteArray key = "2b1f0c3e-session-1/shot-7";
    const QByteArray none;
    addPathRows([&](const QString& action, const QString& prefix) {
      const auto row = [&](const char* name) -> QTestData& {
        return QTest::newRow(qPrintable(prefix + name)) << action;
      };
      row("the same key twice") << "answered" << key << key << true << 201 << true << 1;
      row("a failed first try") << "failed" << key << key << true << 201 << false << 1;
      row("a refused first try") << "refused" << key << key << true << 201 << false << 1;
      row("a dropped first try") << "dropped" << key << key << true << 201 << false << 1;
      row("two keys") << "answered" << key << key + "-b" << true << 201 << false << 2;
      row("no key") << "answered" << none << none << true << 201 << false << 2;
      row("one key for two requests") << "answered" << key << key << false << 422 << false << 1;
    });
  }

  void aRequestSentAgainIsStoredOnce() {
    QFETCH(QString, action);
    QFETCH(QString, firstTry);
    QFETCH(QByteArray, firstKey);
    QFETCH(QByteArray, secondKey);
    QFETCH(bool, sameRequest);
    QFETCH(int, secondStatus);
    QFETCH(bool, replayed);
    QFETCH(int, stored);

    if (firstTry == u"failed") QVERIFY(service().failNext(tracking(action), 500, "Boom"));
    if (firstTry == u"dropped") QVERIFY(service().dropNext(tracking(action)));
    const auto first = send(*m_client, withKey(firstKey), m_timeLogId, {action, 0, firstTry == u"refused"});
    QCOMPARE(first.answered, firstTry != u"dropped");

    const auto second = send(*m_client, withKey(secondKey), m_timeLogId, {action, sameRequest ? 0 : 1});
    QCOMPARE(second.status, secondStatus);
    QCOMPARE(second.header("Idempotent-Replayed") == "true", replayed);
    if (replayed) QCOMPARE(second.body, first.body);
    QCOMPARE(storedIn(service(), action), stored);

    // Later sendings under a key that was answered keep getting that answer.
    if (secondStatus == 201 && !secondKey.isNull()) {
      const auto third = send(*m_client, withKey(secondKey), m_timeLogId, {action});
      QCOMPARE(third.body, second.body);
      QCOMPARE(storedIn(service(), action), stored);
    }
  }

  // The client gives up waiting while the service still holds the first sending; the second is stored, and the
  // first, once it goes on, is answered as the second was.
  void anAnswerLostToATimeOutIsNotStoredTwice_data() {
    QTest::addColumn<QString>("action");
    addPathRows([](const QString& action, const QString& prefix) { QTest::newRow(qPrintable(prefix)) << action; });
  }

  void anAnswerLostToATimeOutIsNotStoredTwice() {
    QFETCH(QString, action);
    QVERIFY(service().delayNext(tracking(action), std::chrono::milliseconds(1500)));
    ContractClient impatient(service().origin());
    impatient.setReadTimeout(std::chrono::milliseconds(300));
    QVERIFY(!send(impatient, withKey("late-1"), m_timeLogId, {action}).answered);

    const auto second = send(*m_client, withKey("late-1"), m_timeLogId, {action});
    QCOMPARE(second.status, 201);
    const auto bothAnswered = [&] {
      const QJsonArray sent = service().journal(tracking(action));
      return sent.size() == 2 && !sent[0].toObject().value("status").isNull();
    };
    QVERIFY(QTest::qWaitFor(bothAnswered, 5000));
    QCOMPARE(service().journal(tracking(action))[0].toObject().value("status").toInt(), 201);
    QCOMPARE(storedIn(service(), action), 1);
  }

  void aKeyBelongsToItsPath() {
    QCOMPARE(send(*m_client, withKey("shared"), m_timeLogId, {"screenshots"}).status, 201);
    QCOMPARE(send(*m_client, withKey("shared"), m_timeLogId, {"activities"}).status, 201);
    QCOMPARE(storedIn(service(), "screenshots"), 1);
    QCOMPARE(storedIn(service(), "activities"), 1);
  }

  void aKeyIsShortPrintableAscii_data() {
    QTest::addColumn<ContractClient::Headers>("keys");
    QTest::addColumn<int>("status");
    const auto key = [](const QByteArray& value) { return ContractClient::Headers{{"Idempotency-Key", value}}; };
    QTest::newRow("128 characters") << key(QByteArray(128, 'k')) << 201;
    QTest::newRow("with blanks and punctuation") << key("shot 7/mon:0 #2") << 201;
    QTest::newRow("129 characters") << key(QByteArray(129, 'k')) << 400;
    QTest::newRow("a tab inside") << key("shot\t7") << 400;
    QTest::newRow("not ASCII") << key("cl\xc3\xa9") << 400;
    QTest::newRow("sent twice") << (key("one") + key("two")) << 400;
  }

  void aKeyIsShortPrintableAscii() {
    QFETCH(ContractClient::Headers, keys);
    QFETCH(int, status);
    const auto reply = send(*m_client, m_auth + keys, m_timeLogId, {"screenshots"});
    QCOMPARE(reply.status, status);
    if (status == 400) QVERIFY2(reply.message().contains("Idempotency-Key"), qPrintable(reply.message()));
    QCOMPARE(storedIn(service(), "screenshots"), status == 201 ? 1 : 0);
  }

  // The service's state file keeps the answers: a tracker and a service restarted alike still store nothing twice.
  void aRestartRemembersTheAnswers() {
    QTemporaryDir dataDir;
    QVERIFY(dataDir.isValid());
    QByteArray firstBody;
    QString token;
    QString timeLogId;
    {
      DevService before({.dataDir = dataDir.path()});
      QVERIFY2(before.isRunning(), qPrintable(before.errorString()));
      const ContractClient client(before.origin());
      token = before.issueAccessToken();
      m_auth = ContractClient::bearer(token);
      timeLogId = client.postJson(tracking("start"), {{"projectId", kWebsite}}, m_auth)
                      .data()
                      .value("timeLog")
                      .toObject()
                      .value("id")
                      .toString();
      firstBody = send(client, withKey("kept"), timeLogId, {"screenshots"}).body;
      QVERIFY(!firstBody.isEmpty());
    }
    DevService after({.dataDir = dataDir.path()});
    QVERIFY2(after.isRunning(), qPrintable(after.errorString()));
    const auto again = send(ContractClient(after.origin()), withKey("kept"), timeLogId, {"screenshots"});
    QCOMPARE(again.status, 201);
    QCOMPARE(again.body, firstBody);
    QCOMPARE(storedIn(after, "screenshots"), 1);
  }
};

QTEST_MAIN(TestDevServiceIdempotency)
#include "test_devservice_idempotency.moc"
