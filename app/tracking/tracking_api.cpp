#include "tracking_api.h"

#include "api/api_client.h"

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

QCoro::Task<> TrackingApi::post(QString path, std::optional<Json> body) {
  ApiRequest request = ApiRequest::post(std::move(path));
  if (body) request = std::move(request).json(std::move(*body));
  const auto turn = co_await m_inOrder.turn();
  const QString answer = co_await m_apiClient.send(std::move(request));
  ApiResponse::parse(answer);
}

}  // namespace vantrel
