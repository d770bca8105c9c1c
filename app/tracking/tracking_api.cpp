#include "tracking_api.h"

#include "api/api_client.h"
#include "core/date_time_forms.h"
#include "core/logger.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace vantrel {

QCoro::Task<TimeLogEnvelope> TrackingApi::start(QString projectId) {
  Json body = Json::object();
  body["projectId"] = projectId.toStdString();
  const auto turn = co_await m_inOrder.turn();
  const QString answer =
      co_await m_apiClient.send(ApiRequest::post(QStringLiteral("/api/v1/me/tracking/start")).json(std::move(body)));
  co_return TimeLogEnvelope::parse(answer, &TimeLogStart::fromJson);
}

QCoro::Task<> TrackingApi::pause() {
  co_await post(QStringLiteral("/api/v1/me/tracking/pause"), std::nullopt);
}

QCoro::Task<> TrackingApi::resume() {
  co_await post(QStringLiteral("/api/v1/me/tracking/resume"), std::nullopt);
}

QCoro::Task<> TrackingApi::stop() {
  co_await post(QStringLiteral("/api/v1/me/tracking/stop"), std::nullopt);
}

QCoro::Task<> TrackingApi::submit(QString timeLogId) {
  Json body = Json::object();
  body["timeLogId"] = timeLogId.toStdString();
  co_await post(QStringLiteral("/api/v1/me/tracking/submit"), std::move(body));
}

QString TrackingApi::idempotencyKey(const QByteArray& content) {
  return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<> TrackingApi::sendActivities(QString timeLogId, QList<ActivityWindow> windows) {
  Json activities = Json::array();
  for (const ActivityWindow& window : windows) activities.push_back(window.toJson());
  Json body = Json::object();
  body["timeLogId"] = timeLogId.toStdString();
  body["activities"] = std::move(activities);
  const QString key = idempotencyKey(QByteArray::fromStdString(body.dump()));
  ApiRequest request = ApiRequest::post(QStringLiteral("/api/v1/me/tracking/activities")).json(std::move(body));
  request.setHeader(kIdempotencyKey, key);
  const QString answer = co_await m_apiClient.send(std::move(request));
  ApiResponse::parse(answer);
}

QCoro::Task<> TrackingApi::uploadScreenshot(ScreenshotUpload upload) {
  MultipartForm form;
  form.fields.append({QStringLiteral("timeLogId"), upload.timeLogId});
  form.fields.append({QStringLiteral("capturedAt"), DateTimeForms::upload(upload.capturedAt)});
  if (upload.activeApp && !upload.activeApp->isEmpty())
    form.fields.append({QStringLiteral("activeApp"), *upload.activeApp});
  if (!upload.timezone.isEmpty()) form.fields.append({QStringLiteral("timezone"), upload.timezone});
  form.fileField = QStringLiteral("file");
  form.filePath = upload.filePath;

  QStringList fields;
  for (const auto& [name, value] : form.fields) fields << u'(' % name % u", " % value % u')';
  log(QString(), u"FORMDATA FOR SCREENSHOT UPLOAD: [" % fields.join(u", ") % u"] and file: [(file, " %
                     QFileInfo(form.filePath).fileName() % u")]");
  // A file name is unique to its capture: the same file sent again to the same time log is the same upload.
  const QString key = idempotencyKey((upload.timeLogId % u'\n' % QFileInfo(upload.filePath).fileName()).toUtf8());
  ApiRequest request = ApiRequest::post(QStringLiteral("/api/v1/me/tracking/screenshots")).form(std::move(form));
  request.setHeader(kIdempotencyKey, key);
  const QString answer = co_await m_apiClient.send(std::move(request));
  ApiResponse::parse(answer);
}

QCoro::Task<> TrackingApi::post(QString path, std::optional<Json> body) {
  ApiRequest request = ApiRequest::post(std::move(path));
  if (body) request = std::move(request).json(std::move(*body));
  const auto turn = co_await m_inOrder.turn();
  const QString answer = co_await m_apiClient.send(std::move(request));
  ApiResponse::parse(answer);
}

}  // namespace vantrel
