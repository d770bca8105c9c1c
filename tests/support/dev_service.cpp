#include "dev_service.h"

#include "ends_with_the_test.h"

#include <httplib.h>

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <csignal>

namespace vantrel::test {
namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 3000;

QJsonArray arrayMember(const std::optional<QJsonValue>& data, const char* name) {
  return data ? data->toObject().value(QLatin1String(name)).toArray() : QJsonArray();
}

}  // namespace

DevService::DevService() : DevService(Options()) {}

DevService::DevService(Options options) {
  std::signal(SIGPIPE, SIG_IGN);
  start(options);
}

DevService::~DevService() {
  stop();
}

void DevService::start(const Options& options) {
  m_dataDirPath = options.dataDir.isEmpty() ? m_dataDir.path() : options.dataDir;
  if (options.dataDir.isEmpty() && !m_dataDir.isValid()) {
    m_error = QStringLiteral("cannot create a data directory: ") + m_dataDir.errorString();
    return;
  }
  QStringList arguments{QStringLiteral("--port"), QString::number(options.port), QStringLiteral("--data-dir"),
                        m_dataDirPath};
  if (options.autoApprove) arguments << QStringLiteral("--auto-approve");
  if (options.tokenLifetimeSeconds > 0) {
    arguments << QStringLiteral("--token-lifetime") << QString::number(options.tokenLifetimeSeconds);
  }
  if (options.requestTimeoutSeconds > 0) {
    arguments << QStringLiteral("--request-timeout") << QString::number(options.requestTimeoutSeconds);
  }
  if (options.errorFile.isEmpty()) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  } else {
    m_process.setStandardErrorFile(options.errorFile, QIODevice::Append);
  }
  endWithTheTest(m_process);
  m_process.start(QStringLiteral(VANTREL_DEVSERVICE_PATH), arguments);
  if (!m_process.waitForStarted(kStartTimeoutMs)) {
    m_error = QStringLiteral("cannot start vantrel_devservice: ") + m_process.errorString();
    return;
  }
  const QDeadlineTimer deadline(kStartTimeoutMs);
  while (!m_process.canReadLine()) {
    if (m_process.state() != QProcess::Running || deadline.hasExpired()) {
      m_error = QStringLiteral("vantrel_devservice did not announce its address");
      stop();
      return;
    }
    m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
  }
  const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
  static const QRegularExpression announcement(QStringLiteral("^listening on (http://127\\.0\\.0\\.1:\\d+)$"));
  const auto match = announcement.match(line);
  if (!match.hasMatch()) {
    m_error = QStringLiteral("unexpected first line from vantrel_devservice: ") + line;
    stop();
    return;
  }
  m_origin = match.captured(1);
}

void DevService::stop() {
  endProgram(m_process, kStopTimeoutMs);
}

bool DevService::isRunning() const {
  return !m_origin.isEmpty() && m_process.state() == QProcess::Running;
}

bool DevService::hasEnded(std::chrono::milliseconds grace) {
  if (m_origin.isEmpty()) {
    if (m_error.isEmpty()) m_error = QStringLiteral("the service never started");
    return true;
  }
  if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(int(grace.count()))) return false;
  m_error = m_process.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("the service process crashed")
                : QStringLiteral("the service process exited with status %1").arg(m_process.exitCode());
  return true;
}

std::optional<QJsonValue> DevService::control(const QByteArray& method, const QString& path, const QJsonObject& body) {
  if (m_origin.isEmpty()) {
    if (m_error.isEmpty()) m_error = QStringLiteral("the service is not running");
    return std::nullopt;
  }
  const QUrl origin(m_origin);
  httplib::Client client(origin.host().toStdString(), origin.port());
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(10));
  const std::string target = path.toStdString();
  httplib::Result result =
      method == "GET"
          ? client.Get(target)
          : client.Post(target, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
  if (!result) {
    m_error = QStringLiteral("%1 %2: no answer (%3)")
                  .arg(QString::fromLatin1(method), path, QString::fromStdString(httplib::to_string(result.error())));
    return std::nullopt;
  }
  const QJsonObject envelope = QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
  if (result->status < 200 || result->status > 299 || !envelope.value(QStringLiteral("success")).toBool()) {
    m_error = QStringLiteral("%1 %2: %3 %4")
                  .arg(QString::fromLatin1(method), path, QString::number(result->status),
                       envelope.value(QStringLiteral("message")).toString());
    return std::nullopt;
  }
  return envelope.value(QStringLiteral("data"));
}

bool DevService::reset() {
  return control("POST", QStringLiteral("/__control/reset")).has_value();
}

bool DevService::script(const QString& path, const Answer& answer, int count) {
  QJsonObject body{{QStringLiteral("path"), path}, {QStringLiteral("count"), count}};
  if (answer.status) body.insert(QStringLiteral("status"), answer.status);
  if (!answer.body.isUndefined()) body.insert(QStringLiteral("body"), answer.body);
  // An empty body must stay an empty text; a null QString would turn into JSON null.
  if (answer.rawBody) {
    const QString text = QString::fromUtf8(*answer.rawBody);
    body.insert(QStringLiteral("bodyText"), text.isEmpty() ? QJsonValue(QStringLiteral("")) : QJsonValue(text));
  }
  if (!answer.contentType.isEmpty())
    body.insert(QStringLiteral("contentType"), QString::fromLatin1(answer.contentType));
  if (answer.delay.count() > 0) body.insert(QStringLiteral("delayMs"), qint64(answer.delay.count()));
  if (answer.drop) body.insert(QStringLiteral("drop"), true);
  if (!answer.method.isEmpty()) body.insert(QStringLiteral("method"), QString::fromLatin1(answer.method));
  return control("POST", QStringLiteral("/__control/faults"), body).has_value();
}

bool DevService::failNext(const QString& path, int status, const QString& message, int count) {
  Answer answer;
  answer.status = status;
  answer.body = QJsonObject{
      {QStringLiteral("success"), false}, {QStringLiteral("statusCode"), status}, {QStringLiteral("message"), message}};
  return script(path, answer, count);
}

bool DevService::delayNext(const QString& path, std::chrono::milliseconds delay, int count) {
  Answer answer;
  answer.delay = delay;
  return script(path, answer, count);
}

bool DevService::dropNext(const QString& path, int count) {
  Answer answer;
  answer.drop = true;
  return script(path, answer, count);
}

bool DevService::clearScripts() {
  return control("POST", QStringLiteral("/__control/faults/clear")).has_value();
}

QString DevService::issueRefreshToken() {
  const auto data = control("POST", QStringLiteral("/__control/tokens/issue"), {{QStringLiteral("kind"), "refresh"}});
  return data ? data->toObject().value(QStringLiteral("token")).toString() : QString();
}

QString DevService::issueAccessToken(std::optional<int> lifetimeSeconds) {
  QJsonObject body{{QStringLiteral("kind"), "access"}};
  if (lifetimeSeconds) body.insert(QStringLiteral("lifetimeSeconds"), *lifetimeSeconds);
  const auto data = control("POST", QStringLiteral("/__control/tokens/issue"), body);
  return data ? data->toObject().value(QStringLiteral("token")).toString() : QString();
}

bool DevService::expireAllTokens() {
  return control("POST", QStringLiteral("/__control/tokens/expire-all")).has_value();
}

bool DevService::setProfileFields(const QJsonObject& fields) {
  return control("POST", QStringLiteral("/__control/profile"), fields).has_value();
}

bool DevService::setProjects(const QJsonArray& projects) {
  return control("POST", QStringLiteral("/__control/projects"), {{QStringLiteral("projects"), projects}}).has_value();
}

QJsonArray DevService::journal(const QString& path) {
  QString target = QStringLiteral("/__control/journal");
  if (!path.isEmpty()) target += QStringLiteral("?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
  return arrayMember(control("GET", target), "entries");
}

QStringList DevService::sessionCalls() {
  const QString prefix = QStringLiteral("/api/v1/me/tracking/");
  QStringList calls;
  for (const QJsonValue& entry : journal()) {
    const QString path = entry.toObject().value("path").toString();
    if (!path.startsWith(prefix)) continue;
    const QString call = path.mid(prefix.size());
    if (call != u"activities" && call != u"screenshots") calls << call;
  }
  return calls;
}

QList<QJsonObject> DevService::activityWindows() {
  QList<QJsonObject> windows;
  for (const QJsonValue& entry : journal(QStringLiteral("/api/v1/me/tracking/activities"))) {
    for (const QJsonValue& window : entry.toObject()["body"].toObject()["json"].toObject()["activities"].toArray()) {
      windows << window.toObject();
    }
  }
  return windows;
}

bool DevService::clearJournal() {
  return control("POST", QStringLiteral("/__control/journal/clear")).has_value();
}

QJsonArray DevService::signIns() {
  return arrayMember(control("GET", QStringLiteral("/__control/sign-ins")), "signIns");
}

bool DevService::approveSignIn(const QString& userCode) {
  return control("POST", QStringLiteral("/__control/sign-ins/approve"), {{QStringLiteral("userCode"), userCode}})
      .has_value();
}

bool DevService::denySignIn(const QString& userCode) {
  return control("POST", QStringLiteral("/__control/sign-ins/deny"), {{QStringLiteral("userCode"), userCode}})
      .has_value();
}

QJsonArray DevService::timeLogs() {
  return arrayMember(control("GET", QStringLiteral("/__control/time-logs")), "timeLogs");
}

bool DevService::advanceClock(std::chrono::seconds by) {
  return control("POST", QStringLiteral("/__control/clock"), {{QStringLiteral("advanceSeconds"), qint64(by.count())}})
      .has_value();
}

}  // namespace vantrel::test
