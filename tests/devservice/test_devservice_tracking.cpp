#include "contract_client.h"
#include "shared_dev_service.h"

#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vantrel::test::ContractClient;
using vantrel::test::DevService;
using vantrel::test::DevServiceSuite;

namespace {

const QString kWebsite = QStringLiteral("3f1d2c4b-8a6e-4b1f-9c2d-7e5a0b3c9d11");
const QByteArray kPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("\0\0\0\rIHDR pixels", 15);

QString tracking(const char* action) {
  return QStringLiteral("/api/v1/me/tracking/") + QLatin1String(action);
}

// The rule by which the app recognises the refusal of a second start and finds the open time log in it.
QString openTimeLogNamedBy(const QString& message) {
  const QString text = message.toLower();
  if (!text.contains("already have") || !text.contains("timer")) return {};
  static const QRegularExpression uuid(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  const auto match = uuid.match(text);
  return match.hasMatch() ? match.captured() : QStringLiteral("unknown");
}

QJsonObject window(const QString& start, const QString& end, int keys) {
  return {{"windowStart", start}, {"windowEnd", end},  {"activeApp", "Figma"}, {"keyboardStrokes", keys},
          {"mouseClicks", 3},     {"mouseScrolls", 0}, {"mouseMovements", 40}, {"activityPercent", 8}};
}

}  // namespace

class TestDevServiceTracking : public DevServiceSuite {
  Q_OBJECT

  std::unique_ptr<ContractClient> m_client;
  ContractClient::Headers m_auth;

  ContractClient::Reply post(const char* action, const QJsonObject& body = {}) {
    if (body.isEmpty()) return m_client->post(tracking(action), {}, "application/json", m_auth);
    return m_client->postJson(tracking(action), body, m_auth);
  }

  QString startTimeLog() {
    return post("start", {{"projectId", kWebsite}}).data().value("timeLog").toObject().value("id").toString();
  }

  QJsonObject timeLog(const QString& id) {
    for (const auto& log : service().timeLogs()) {
      if (log.toObject().value("id").toString() == id) return log.toObject();
    }
    return {};
  }

  ContractClient::Reply upload(const QString& timeLogId, const QList<ContractClient::Part>& extra) {
    QList<ContractClient::Part> parts{{"timeLogId", timeLogId.toUtf8(), {}, {}},
                                      {"capturedAt", "2026-03-02 09:10:00.120", {}, {}}};
    parts += extra;
    parts.append({"file", kPng, "screenshot_1772442600120.png", "image/png"});
    return m_client->postMultipart(tracking("screenshots"), parts, m_auth);
  }

  void initTest() override {
    m_client = std::make_unique<ContractClient>(service().origin());
    m_auth = ContractClient::bearer(service().issueAccessToken());
  }

 private slots:
  void theProfileAndProjectsHaveTheirContractShape() {
    const auto me = m_client->get("/api/v1/users/me", m_auth);
    QCOMPARE(me.status, 200);
    const QJsonObject profile = me.data();
    for (const char* text : {"id", "firstName", "lastName", "email", "role", "jobTitle"}) {
      QVERIFY2(profile.value(text).isString(), text);
    }
    QVERIFY(profile.value("screenshotIntervalMinutes").isDouble());
    QVERIFY(profile.value("screenshotsPerTenMinutes").isDouble());
    QVERIFY(profile.value("notificationSettings").isObject());
    QVERIFY(profile.value("is2FAEnabled").isBool());

    const auto list = m_client->get("/api/v1/me/projects", m_auth);
    QCOMPARE(list.status, 200);
    QVERIFY(list.json.value("timestamp").isString());
    const QJsonArray projects = list.data().value("projects").toArray();
    QVERIFY(projects.size() >= 3 && projects.size() <= 5);
    for (const auto& item : projects) {
      const QJsonObject project = item.toObject();
      QCOMPARE(project.keys().size(), 9);
      QVERIFY(project.value("id").isString() && project.value("name").isString());
      QVERIFY(project.value("todayHours").isDouble() && project.value("weekHours").isDouble());
      QVERIFY(project.value("todayHoursFormatted").isString() && project.value("weekHoursFormatted").isString());
    }
  }

  void controlChangesTheProfileAndTheProjects() {
    QVERIFY(service().setProfileFields({{"screenshotsPerTenMinutes", 4}, {"jobTitle", QJsonValue::Null}}));
    const QJsonObject profile = m_client->get("/api/v1/users/me", m_auth).data();
    QCOMPARE(profile.value("screenshotsPerTenMinutes").toInt(), 4);
    QVERIFY(profile.contains("jobTitle") && profile.value("jobTitle").isNull());
    QCOMPARE(profile.value("firstName").toString(), "Dana");

    const QJsonObject only{{"id", "11111111-2222-4333-8444-555555555555"}, {"name", "Only project"}};
    QVERIFY(service().setProjects({only}));
    QCOMPARE(m_client->get("/api/v1/me/projects", m_auth).data().value("projects").toArray(), QJsonArray{only});
    QCOMPARE(post("start", {{"projectId", kWebsite}}).status, 404);
    QCOMPARE(post("start", {{"projectId", only.value("id")}}).status, 201);
  }

  void aSessionGoesFromStartToSubmit() {
    const auto started = post("start", {{"projectId", kWebsite}});
    QCOMPARE(started.status, 201);
    const QJsonObject log = started.data().value("timeLog").toObject();
    const QString id = log.value("id").toString();
    QCOMPARE(openTimeLogNamedBy(QStringLiteral("you already have a timer ") + id), id);  // a lower-case UUID
    QCOMPARE(log.value("status").toString(), "active");
    QVERIFY(log.value("startedAt").toString().endsWith('Z'));
    QCOMPARE(log.value("project").toObject().value("id").toString(), kWebsite);
    QCOMPARE(log.value("project").toObject().value("name").toString(), "Website Redesign");
    QCOMPARE(started.data().value("message").toString(), "Timer started");

    const auto status = [](const ContractClient::Reply& reply) {
      return reply.data().value("timeLog").toObject().value("status").toString();
    };
    QCOMPARE(status(post("pause")), "paused");
    QCOMPARE(status(post("pause")), "paused");  // pausing a paused timer changes nothing
    QCOMPARE(status(post("resume")), "active");
    const auto stopped = post("stop");
    QCOMPARE(status(stopped), "stopped");
    QVERIFY(stopped.data().value("timeLog").toObject().value("endedAt").isString());
    QCOMPARE(post("submit", {{"timeLogId", id}}).status, 200);

    QJsonArray events;
    for (const auto& event : timeLog(id).value("events").toArray()) events.append(event.toObject().value("type"));
    QCOMPARE(events, QJsonArray({"start", "pause", "resume", "stop", "submit"}));
    QCOMPARE(timeLog(id).value("status").toString(), "submitted");
    QCOMPARE(post("start", {{"projectId", kWebsite}}).status, 201);  // a new session may begin
  }

  void aSecondStartIsRefusedNamingTheOpenTimeLog_data() {
    QTest::addColumn<bool>("paused");
    QTest::newRow("while active") << false;
    QTest::newRow("while paused") << true;
  }

  void aSecondStartIsRefusedNamingTheOpenTimeLog() {
    QFETCH(bool, paused);
    const QString open = startTimeLog();
    if (paused) QCOMPARE(post("pause").status, 200);
    const auto refused = post("start", {{"projectId", "8c2e5a7d-1b3f-4e6a-8d9c-0f4b2a6e7c22"}});
    QCOMPARE(refused.status, 409);
    QCOMPARE(refused.json.value("success").toBool(true), false);
    QCOMPARE(openTimeLogNamedBy(refused.message()), open);
    QCOMPARE(service().timeLogs().size(), 1);
  }

  void timerActionsNeedAnOpenTimeLog_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("pause") << "pause";
    QTest::newRow("resume") << "resume";
    QTest::newRow("stop") << "stop";
  }

  void timerActionsNeedAnOpenTimeLog() {
    QFETCH(QString, action);
    const QString stopped = startTimeLog();
    QCOMPARE(post("stop").status, 200);
    const auto refused = post(action.toLatin1().constData());
    QCOMPARE(refused.status, 404);
    QVERIFY(!refused.message().isEmpty());
    QCOMPARE(timeLog(stopped).value("status").toString(), "stopped");
  }

  void submitTakesOnlyAStoppedTimeLogOfTheUser_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("status");
    QTest::newRow("still running") << "running" << 409;
    QTest::newRow("already submitted") << "submitted" << 409;
    QTest::newRow("unknown id") << "unknown" << 404;
  }

  void submitTakesOnlyAStoppedTimeLogOfTheUser() {
    QFETCH(QString, situation);
    QFETCH(int, status);
    QString id = startTimeLog();
    if (situation == "submitted") {
      post("stop");
      QCOMPARE(post("submit", {{"timeLogId", id}}).status, 200);
    }
    if (situation == "unknown") id = QStringLiteral("00000000-0000-4000-8000-000000000000");
    const auto refused = post("submit", {{"timeLogId", id}});
    QCOMPARE(refused.status, status);
    QVERIFY(!refused.message().isEmpty());
  }

  void activityWindowsAreKeptPerTimeLogUntilSubmitted() {
    const QString id = startTimeLog();
    const QJsonArray sent{window("2026-03-02T09:00:00.000Z", "2026-03-02T09:10:00.000Z", 120),
                          window("2026-03-02T09:10:00.000Z", "2026-03-02T09:20:00.000Z", 7)};
    const auto accepted = post("activities", {{"timeLogId", id}, {"activities", sent}});
    QCOMPARE(accepted.status, 201);
    QCOMPARE(accepted.data().value("received").toInt(), 2);
    QCOMPARE(timeLog(id).value("activities").toArray(), sent);

    // The app reopens a just-ended session locally and keeps sending against it.
    post("stop");
    QCOMPARE(post("activities", {{"timeLogId", id}, {"activities", QJsonArray{sent.first()}}}).status, 201);
    QCOMPARE(timeLog(id).value("activities").toArray().size(), 3);
    post("submit", {{"timeLogId", id}});
    QCOMPARE(post("activities", {{"timeLogId", id}, {"activities", sent}}).status, 409);
  }

  void aScreenshotUploadLandsInTheDataDirectory_data() {
    QTest::addColumn<bool>("withOptionalFields");
    QTest::newRow("with activeApp and timezone") << true;
    QTest::newRow("without them") << false;
  }

  void aScreenshotUploadLandsInTheDataDirectory() {
    QFETCH(bool, withOptionalFields);
    const QString id = startTimeLog();
    QList<ContractClient::Part> extra;
    if (withOptionalFields) extra = {{"activeApp", "Figma", {}, {}}, {"timezone", "Europe/London", {}, {}}};
    const auto accepted = upload(id, extra);
    QCOMPARE(accepted.status, 201);
    const QString screenshotId = accepted.data().value("screenshot").toObject().value("id").toString();

    const QJsonArray shots = timeLog(id).value("screenshots").toArray();
    QCOMPARE(shots.size(), 1);
    const QJsonObject shot = shots.first().toObject();
    QCOMPARE(shot.value("id").toString(), screenshotId);
    QCOMPARE(shot.value("capturedAt").toString(), "2026-03-02 09:10:00.120");
    QCOMPARE(shot.value("activeApp"), withOptionalFields ? QJsonValue("Figma") : QJsonValue());
    QCOMPARE(shot.value("timezone"), withOptionalFields ? QJsonValue("Europe/London") : QJsonValue());
    QCOMPARE(shot.value("size").toInt(), kPng.size());
    QCOMPARE(shot.value("fileName").toString(), "screenshot_1772442600120.png");

    const QString relative = "screenshots/" + id + "/" + screenshotId + ".png";
    QCOMPARE(shot.value("storedPath").toString(), relative);
    QFile stored(QDir(service().dataDir()).filePath(relative));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), kPng);

    const auto thumbnail = m_client->get("/" + relative);
    QCOMPARE(thumbnail.status, 200);
    QCOMPARE(thumbnail.header("Content-Type"), "image/png");
    QCOMPARE(thumbnail.body, kPng);
    QVERIFY(m_client->get("/").body.contains(("src=\"/" + relative + "\"").toUtf8()));
  }

  void qtsMultipartFormIsUnderstood() {
    // The app sends its uploads with Qt's multipart writer; its framing must parse the same.
    const QString id = startTimeLog();
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    const auto textPart = [&](const char* name, const QByteArray& value) {
      QHttpPart part;
      part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
      part.setBody(value);
      form->append(part);
    };
    textPart("timeLogId", id.toUtf8());
    textPart("capturedAt", "2026-03-02 09:10:00.120417");
    textPart("timezone", "UTC+05:30");
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"file\"; filename=\"screenshot_1.png\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
    file.setBody(kPng);
    form->append(file);

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(service().origin() + tracking("screenshots")));
    request.setRawHeader("Authorization", m_auth.first().second);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, form));
    form->setParent(reply.get());
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(5000));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    const QJsonObject shot = timeLog(id).value("screenshots").toArray().first().toObject();
    QCOMPARE(shot.value("timezone").toString(), "UTC+05:30");
    QVERIFY(QFile::exists(QDir(service().dataDir()).filePath(shot.value("storedPath").toString())));
  }
};

QTEST_GUILESS_MAIN(TestDevServiceTracking)
#include "test_devservice_tracking.moc"
