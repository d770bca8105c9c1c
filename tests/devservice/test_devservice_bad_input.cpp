#include "contract_client.h"
#include "shared_dev_service.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

#include <memory>

using vantrel::test::ContractClient;
using vantrel::test::DevServiceSuite;

namespace {

const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + "pixels";
const QByteArray kJson = "application/json";

QStringList filesUnder(const QString& dir) {
  QStringList files;
  QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  return files;
}

}  // namespace

Q_DECLARE_METATYPE(ContractClient::Part)

// Whatever a client sends, the answer is a 4xx with a JSON message, the process lives on and nothing is written
// outside the data directory.
class TestDevServiceBadInput : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<ContractClient> m_client;
  ContractClient::Headers m_auth;
  QString m_timeLogId;
  QStringList m_filesBefore;

  static void verifyRefusal(const ContractClient::Reply& reply, int status, const QString& message) {
    QVERIFY(reply.answered);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json.value("success").toBool(true), false);
    QCOMPARE(reply.json.value("statusCode").toInt(), status);
    QVERIFY2(reply.message().contains(message, Qt::CaseInsensitive), qPrintable(reply.message()));
  }

  void initTest() override {
    m_client = std::make_unique<ContractClient>(service().origin());
    m_auth = ContractClient::bearer(service().issueAccessToken());
    m_timeLogId =
        m_client->postJson("/api/v1/me/tracking/start", {{"projectId", "3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11"}}, m_auth)
            .data()
            .value("timeLog")
            .toObject()
            .value("id")
            .toString();
    QVERIFY(!m_timeLogId.isEmpty());
    m_filesBefore = filesUnder(service().dataDir());
    m_filesBefore.removeAll(QDir(service().dataDir()).filePath("journal.jsonl"));
  }

  void cleanupTest() override {
    QStringList after = filesUnder(service().dataDir());
    after.removeAll(QDir(service().dataDir()).filePath("journal.jsonl"));
    if (!QTest::currentTestFailed() && QString(QTest::currentTestFunction()) != "aPathInTheFileNameIsNeverFollowed") {
      QCOMPARE(after, m_filesBefore);
    }
  }

 private slots:

  void badBodiesAreRefused_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString init = "/api/v1/auth/desktop/init";
    const QString poll = "/api/v1/auth/desktop/poll";
    const QString start = "/api/v1/me/tracking/start";
    const QString activities = "/api/v1/me/tracking/activities";
    const QByteArray window = R"({"windowStart": "2026-03-02T09:00:00.000Z", "windowEnd": "2026-03-02T09:10:00.000Z")";
    // Rows hold QByteArray values, never a string builder, or the table stores the wrong type.
    const auto activitiesWith = [](const QByteArray& list) -> QByteArray {
      return R"({"timeLogId": "{log}", "activities": )" + list + "}";
    };
    QTest::newRow("not JSON") << QByteArray("POST") << init << QByteArray("deviceName=x") << 400 << "not valid JSON";
    QTest::newRow("truncated JSON") << QByteArray("POST") << start << QByteArray("{\"projectId\": \"") << 400
                                    << "not valid JSON";
    QTest::newRow("invalid UTF-8") << QByteArray("POST") << init << QByteArray("{\"deviceName\": \"\xff\xfe\"}") << 400
                                   << "not valid JSON";
    QTest::newRow("nested a million levels deep")
        << QByteArray("POST") << activities
        << activitiesWith("[" + window + R"(, "extra": )" + QByteArray(1000000, '[') + QByteArray(1000000, ']') + "}]")
        << 400 << "nested deeper than 64 levels";
    QTest::newRow("JSON array") << QByteArray("POST") << init << QByteArray("[]") << 400 << "JSON object";
    QTest::newRow("empty body") << QByteArray("POST") << poll << QByteArray() << 400 << "required";
    QTest::newRow("missing deviceName") << QByteArray("POST") << init << QByteArray("{}") << 400
                                        << "deviceName is required";
    QTest::newRow("deviceName of wrong type")
        << QByteArray("POST") << init << QByteArray(R"({"deviceName": 7})") << 400 << "deviceName must be a string";
    QTest::newRow("deviceName too long") << QByteArray("POST") << init
                                         << QByteArray("{\"deviceName\": \"" + QByteArray(300, 'x') + "\"}") << 400
                                         << "too long";
    QTest::newRow("null deviceCode") << QByteArray("POST") << poll << QByteArray(R"({"deviceCode": null})") << 400
                                     << "deviceCode is required";
    QTest::newRow("unknown project") << QByteArray("POST") << start << QByteArray(R"({"projectId": "nope"})") << 404
                                     << "Project not found";
    QTest::newRow("projectId of wrong type")
        << QByteArray("POST") << start << QByteArray(R"({"projectId": 3})") << 400 << "projectId must be a string";
    QTest::newRow("submit without id") << QByteArray("POST") << "/api/v1/me/tracking/submit" << QByteArray("{}") << 400
                                       << "timeLogId is required";
    QTest::newRow("activities missing") << QByteArray("POST") << activities << QByteArray(R"({"timeLogId": "{log}"})")
                                        << 400 << "activities is required";
    QTest::newRow("activities not a list")
        << QByteArray("POST") << activities << activitiesWith("{}") << 400 << "must be an array";
    QTest::newRow("activities empty") << QByteArray("POST") << activities << activitiesWith("[]") << 400
                                      << "must not be empty";
    QTest::newRow("window not an object")
        << QByteArray("POST") << activities << activitiesWith("[5]") << 400 << "activities[0] must be an object";
    QTest::newRow("window without start")
        << QByteArray("POST") << activities << activitiesWith(R"([{"windowEnd": "2026-03-02T09:00:00Z"}])") << 400
        << "activities[0].windowStart";
    QTest::newRow("window end not a date")
        << QByteArray("POST") << activities
        << activitiesWith("[" + window + R"(}, {"windowStart": "2026-03-02T09:00:00Z", "windowEnd": "soon"}])") << 400
        << "activities[1].windowEnd";
    QTest::newRow("window in a year the service's clock cannot hold")
        << QByteArray("POST") << activities
        << activitiesWith(R"([{"windowStart": "4052-02-03T09:01:00Z", "windowEnd": "4052-02-03T09:11:00Z"}])") << 400
        << "activities[0].windowStart";
    QTest::newRow("window ends before it starts")
        << QByteArray("POST") << activities
        << activitiesWith(R"([{"windowStart": "2026-03-02T10:00:00Z", "windowEnd": "2026-03-02T09:00:00Z"}])") << 400
        << "before windowStart";
    QTest::newRow("negative count") << QByteArray("POST") << activities
                                    << activitiesWith("[" + window + R"(, "keyboardStrokes": -1}])") << 400
                                    << "keyboardStrokes must be a non-negative integer";
    QTest::newRow("count as text") << QByteArray("POST") << activities
                                   << activitiesWith("[" + window + R"(, "mouseClicks": "10"}])") << 400
                                   << "mouseClicks must be a non-negative integer";
    QTest::newRow("activity above 100") << QByteArray("POST") << activities
                                        << activitiesWith("[" + window + R"(, "activityPercent": 101}])") << 400
                                        << "activityPercent must be between 0 and 100";
    QTest::newRow("activeApp of wrong type")
        << QByteArray("POST") << activities << activitiesWith("[" + window + R"(, "activeApp": 1}])") << 400
        << "activeApp must be a string";
    QTest::newRow("unknown time log")
        << QByteArray("POST") << activities
        << QByteArray(R"({"timeLogId": "00000000-0000-4000-8000-000000000000", "activities": [)" + window + "}]}")
        << 404 << "Time log not found";
    QTest::newRow("screenshot as JSON") << QByteArray("POST") << "/api/v1/me/tracking/screenshots"
                                        << QByteArray(R"({"timeLogId": "{log}"})") << 415 << "multipart";
    QTest::newRow("unknown path") << QByteArray("GET") << "/api/v1/nothing/here" << QByteArray() << 404 << "Cannot GET";
    QTest::newRow("wrong method") << QByteArray("GET") << start << QByteArray() << 404 << "Cannot GET";
  }

  void badBodiesAreRefused() {
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    body.replace("{log}", m_timeLogId.toUtf8());
    const auto reply = method == "GET" ? m_client->get(path, m_auth) : m_client->post(path, body, kJson, m_auth);
    verifyRefusal(reply, status, message);
  }

  void badUploadFormsAreRefused_data() {
    QTest::addColumn<QList<ContractClient::Part>>("parts");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const ContractClient::Part id{"timeLogId", "{log}", {}, {}};
    const ContractClient::Part when{"capturedAt", "2026-03-02 09:10:00.120", {}, {}};
    const ContractClient::Part file{"file", kPng, "shot.png", "image/png"};
    using Parts = QList<ContractClient::Part>;
    QTest::newRow("no file") << Parts{id, when} << 400 << "file is required";
    QTest::newRow("file not a PNG") << Parts{id, when, {"file", "GIF89a", "shot.png", "image/png"}} << 400 << "PNG";
    QTest::newRow("empty file") << Parts{id, when, {"file", "", "shot.png", "image/png"}} << 400 << "file is empty";
    QTest::newRow("file as a text field") << Parts{id, when, {"file", kPng, {}, {}}} << 400 << "file part";
    QTest::newRow("no time log id") << Parts{when, file} << 400 << "timeLogId is required";
    QTest::newRow("time log id sent twice") << Parts{id, id, when, file} << 400 << "more than once";
    QTest::newRow("a path as time log id")
        << Parts{{"timeLogId", "../../outside", {}, {}}, when, file} << 404 << "Time log not found";
    QTest::newRow("no capture time") << Parts{id, file} << 400 << "capturedAt is required";
    QTest::newRow("capture time not a date")
        << Parts{id, {"capturedAt", "yesterday", {}, {}}, file} << 400 << "capturedAt must be a date-time";
    QTest::newRow("capture time past the service's clock")
        << Parts{id, {"capturedAt", "2566-03-02T09:15:27.431Z", {}, {}}, file} << 400
        << "capturedAt must be a date-time";
    QTest::newRow("time zone with markup")
        << Parts{id, when, {"timezone", "<b>Europe</b>", {}, {}}, file} << 400 << "timezone";
    QTest::newRow("activeApp too long") << Parts{id, when, {"activeApp", QByteArray(600, 'a'), {}, {}}, file} << 400
                                        << "activeApp is too long";
  }

  void badUploadFormsAreRefused() {
    QFETCH(QList<ContractClient::Part>, parts);
    QFETCH(int, status);
    QFETCH(QString, message);
    for (auto& part : parts) part.content.replace("{log}", m_timeLogId.toUtf8());
    verifyRefusal(m_client->postMultipart("/api/v1/me/tracking/screenshots", parts, m_auth), status, message);
    QVERIFY(service().timeLogs().first().toObject().value("screenshots").toArray().isEmpty());
  }

  void aPathInTheFileNameIsNeverFollowed() {
    const QString outside = QDir(service().dataDir()).absoluteFilePath("../escaped.png");
    const auto reply = m_client->postMultipart("/api/v1/me/tracking/screenshots",
                                               {{"timeLogId", m_timeLogId.toUtf8(), {}, {}},
                                                {"capturedAt", "2026-03-02 09:10:00", {}, {}},
                                                {"file", kPng, "../escaped.png", "image/png"}},
                                               m_auth);
    QCOMPARE(reply.status, 201);
    QVERIFY(!QFile::exists(outside));
    const QString stored = service()
                               .timeLogs()
                               .first()
                               .toObject()
                               .value("screenshots")
                               .toArray()
                               .first()
                               .toObject()
                               .value("storedPath")
                               .toString();
    QVERIFY2(stored.startsWith("screenshots/" + m_timeLogId + "/") && !stored.contains(".."), qPrintable(stored));
  }

  void bodiesOverTwentyMegabytesAreRefused_data() {
    QTest::addColumn<bool>("multipart");
    QTest::newRow("JSON") << false;
    QTest::newRow("upload") << true;
  }

  void bodiesOverTwentyMegabytesAreRefused() {
    QFETCH(bool, multipart);
    const QByteArray big(20 * 1024 * 1024 + 1, 'a');
    ContractClient::Reply reply;
    if (multipart) {
      reply = m_client->postMultipart("/api/v1/me/tracking/screenshots",
                                      {{"timeLogId", m_timeLogId.toUtf8(), {}, {}},
                                       {"capturedAt", "2026-03-02 09:10:00", {}, {}},
                                       {"file", kPng + big, "shot.png", "image/png"}},
                                      m_auth);
    } else {
      const QByteArray body = "{\"deviceName\": \"" + big + "\"}";
      reply = m_client->post("/api/v1/auth/desktop/init", body, kJson);
    }
    verifyRefusal(reply, 413, "20 MB");
    // The service serves on after it.
    QCOMPARE(m_client->get("/api/v1/users/me", m_auth).status, 200);
  }

  void justUnderTheLimitIsAccepted() {
    const QByteArray file = kPng + QByteArray(20 * 1024 * 1024 - 1024, 'a');
    const auto reply = m_client->postMultipart("/api/v1/me/tracking/screenshots",
                                               {{"timeLogId", m_timeLogId.toUtf8(), {}, {}},
                                                {"capturedAt", "2026-03-02 09:10:00", {}, {}},
                                                {"file", file, "shot.png", "image/png"}},
                                               m_auth);
    QCOMPARE(reply.status, 201);
    m_filesBefore = filesUnder(service().dataDir());  // the accepted file is expected
    m_filesBefore.removeAll(QDir(service().dataDir()).filePath("journal.jsonl"));
  }
};

QTEST_GUILESS_MAIN(TestDevServiceBadInput)
#include "test_devservice_bad_input.moc"
