#pragma once

#include "api_request.h"
#include "http_transport.h"
#include "request_queue.h"
#include "token_manager.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrel {

class Clock;
class TokenStore;

// The one HTTP client of the app; every service receives this instance.
//
// It attaches the bearer token, logs every request, response and error (secrets masked), refreshes
// the token once when a request meets 401 while later 401s wait in a queue, retries once after a
// time-out or a broken connection, and turns every failure into an ApiError whose text can be shown.
class ApiClient {
 public:
  using Headers = QList<std::pair<QString, QString>>;
  static constexpr std::chrono::milliseconds kTimeout{10000};

  ApiClient(QString origin, TokenStore& tokens, const Clock& clock, Timers& timers);

  // The service origin every path is appended to.
  QString origin() const { return m_origin; }
  QString url(const QString& path) const { return m_origin + path; }
  // "Accept" and "Content-Type", both "application/json".
  static Headers defaultHeaders();

  // The body text; a JSON body comes back as its decoded value encoded again.
  QCoro::Task<QString> get(QString url, Headers headers = {});
  // The body text exactly as received. A form, when given, is the body; else the JSON body, if any.
  QCoro::Task<QString> post(QString url, std::optional<Headers> headers = std::nullopt,
                            std::optional<Json> body = std::nullopt,
                            std::shared_ptr<const MultipartForm> form = nullptr, bool requiresToken = true);

  bool isRefreshing() const { return m_isRefreshing; }

 private:
  QCoro::Task<QString> call(ApiRequest request);
  // The main client: token hook, request log, network, response log or error log and handling.
  QCoro::Task<HttpResponse> send(ApiRequest outgoing);
  // The request as it goes out: marker removed, Authorization set or removed by it.
  QCoro::Task<ApiRequest> withToken(ApiRequest request);
  QCoro::Task<HttpResponse> afterUnauthorized(HttpClientError error);
  QCoro::Task<HttpResponse> refreshAndResend(HttpClientError error);
  QCoro::Task<HttpResponse> retry(HttpClientError error);
  static QString resultText(const ApiRequest& request, const HttpResponse& response);

  QString m_origin;
  Timers& m_timers;
  TokenManager m_tokenManager;
  HttpTransport m_mainClient;
  HttpTransport m_retryClient;
  RequestQueue m_queue;
  bool m_isRefreshing = false;
};

}  // namespace vantrel
