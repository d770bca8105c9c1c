#pragma once

#include "api_request.h"
#include "http_transport.h"
#include "request_queue.h"
#include "token_manager.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrel {

class Clock;
class ProxySignIn;
class TokenStore;

// The one HTTP client of the app; every service receives this instance.
//
// It attaches the bearer token, logs every request, response and error (secrets masked), refreshes
// the token once when a request meets 401 while later 401s wait in a queue, retries once after a
// time-out or a broken connection, and turns every failure into an ApiError whose text can be shown.
//
// Every request goes the way the desktop's proxy settings say (SystemProxy); a proxy's sign-in is asked of the user
// through `proxySignIn`.
class ApiClient {
 public:
  static constexpr std::chrono::milliseconds kTimeout{10000};

  ApiClient(QString origin, TokenStore& tokens, ProxySignIn& proxySignIn, const Clock& clock, Timers& timers);

  // The service origin every path is appended to.
  QString origin() const { return m_origin; }

  // The body text: a GET's JSON body as its decoded value encoded again, a POST's exactly as received.
  QCoro::Task<QString> send(ApiRequest request);

  bool isRefreshing() const { return m_isRefreshing; }

 private:
  // The main client: token hook, request log, network, response log or error log and handling.
  QCoro::Task<HttpResponse> sendOnce(ApiRequest outgoing);
  // The request as it goes out: Authorization set or removed as it asks.
  QCoro::Task<ApiRequest> withToken(ApiRequest request);
  QCoro::Task<HttpResponse> afterUnauthorized(HttpClientError error);
  QCoro::Task<HttpResponse> refreshAndResend(HttpClientError error);
  QCoro::Task<HttpResponse> refreshThenResend(ApiRequest request);
  QCoro::Task<HttpResponse> retry(HttpClientError error);
  static QString resultText(const ApiRequest& request, const HttpResponse& response);

  QString m_origin;
  Timers& m_timers;
  // One connection pool for requests, retries and token refreshes: the refresh and the retry go to the same
  // host and gain nothing from connections of their own.
  QNetworkAccessManager m_network;
  HttpTransport m_transport;
  TokenManager m_tokenManager;
  RequestQueue m_queue;
  bool m_isRefreshing = false;
};

}  // namespace vantrel
