#include "api_client.h"

#include "api_error.h"
#include "api_response.h"
#include "core/logger.h"
#include "core/masking.h"
#include "core/outcome.h"
#include "proxy_sign_in.h"
#include "shell/system_proxy.h"

#include <QAuthenticator>
#include <QNetworkProxy>

#include <cmath>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("API");
const QString kAuthorization = QStringLiteral("Authorization");

QString headersText(const ApiRequest::Headers& headers) {
  QStringList entries;
  for (const auto& [name, value] : headers) {
    const bool secret = name.compare(kAuthorization, Qt::CaseInsensitive) == 0;
    entries << name % u": " % (secret ? u"Bearer " % Masking::secret(value.mid(7)) : value);
  }
  return u'{' % entries.join(u", ") % u'}';
}

QString maskedBody(const std::optional<QByteArray>& body) {
  if (!body) return QStringLiteral("null");
  return Masking::membersInText(QString::fromUtf8(*body), {"accessToken", "refreshToken", "deviceCode"});
}

void logRequest(const ApiRequest& request) {
  log(kTag, QStringLiteral("🚀 REQUEST DETAILS:"));
  log(kTag, u"URL INTERCEPTOR: " % request.url.toString());
  log(kTag, u"HEADERS INTERCEPTOR: " % headersText(request.headers));
  log(kTag, u"DATA INTERCEPTOR: " % Masking::membersInText(request.bodyText(), {"deviceCode"}));
}

void logResponse(const ApiRequest& request, const HttpResponse& response) {
  log(kTag, QStringLiteral("✅ RESPONSE DETAILS:"));
  log(kTag, u"STATUS CODE: " % QString::number(response.status));
  // A GET body is shown as its decoded value; a POST body, kept as text, becomes one JSON string.
  const QString masked = maskedBody(response.body);
  const QString data = request.method == "GET" ? masked : JsonFields::toQString(Json(masked.toStdString()).dump());
  log(kTag, u"DATA: " % data);
}

void logError(const HttpClientError& error) {
  const auto& response = error.response();
  log(kTag, QStringLiteral("❌ ERROR DETAILS:"));
  log(kTag, u"STATUS CODE: " % (response ? QString::number(response->status) : QStringLiteral("null")));
  log(kTag, u"ERROR MESSAGE: " % (error.message().isEmpty() ? QStringLiteral("null") : error.message()));
  log(kTag, u"ERROR DATA: " % maskedBody(response ? response->body : std::nullopt));
}

}  // namespace

ApiClient::ApiClient(QString origin, TokenStore& tokens, ProxySignIn& proxySignIn, const Clock& clock, Timers& timers)
    : m_origin(std::move(origin)),
      m_timers(timers),
      m_transport(m_network, proxySignIn, timers),
      m_tokenManager(m_origin, tokens, clock, m_transport) {
  m_network.setProxyFactory(new SystemProxy);
  QObject::connect(&m_network, &QNetworkAccessManager::proxyAuthenticationRequired, &proxySignIn, &ProxySignIn::fill);
  // A tunnel the proxy let through with the old login, or a login the network keeps of its own, would go on being
  // used for the next person.
  QObject::connect(&proxySignIn, &ProxySignIn::loginForgotten, &m_network, &QNetworkAccessManager::clearAccessCache);
}

QString ApiClient::resultText(const ApiRequest& request, const HttpResponse& response) {
  const QByteArray body = response.body.value_or(QByteArray());
  if (request.method != "GET") return QString::fromUtf8(body);
  try {
    return JsonFields::textForm(JsonFields::parse(body));
  } catch (const JsonReadError&) {
    return QString::fromUtf8(body);
  }
}

QCoro::Task<QString> ApiClient::send(ApiRequest request) {
  request.url = QUrl(m_origin + request.path);
  const auto sent = co_await attempt(sendOnce(request));
  if (sent) co_return resultText(request, *sent);
  const auto failure = sent.errorAs<HttpClientError>();
  if (!failure) throw std::runtime_error("An error occurred");

  log(QString(), QStringLiteral("An error of the HTTP client occurred"));
  // No answer at all (time-out, lost connection) reads as a bodiless 500.
  const HttpResponse response =
      failure->response().value_or(HttpResponse{500, QStringLiteral("Error"), std::nullopt, failure->request().url});
  const std::optional<ApiError::Unanswered> unanswered = failure->unanswered();
  const QUrl finalUrl = response.finalUrl.isEmpty() ? failure->request().url : response.finalUrl;
  log(QString(), QStringLiteral("in response handler"));
  log(QString(), u"RESPONSE FROM HANDLER " % maskedBody(response.body) % u" :::: URL :: " % finalUrl.toString() % u' ');

  QString message;
  try {
    message = ApiResponse::parse(QString::fromUtf8(response.body.value_or(QByteArray())))
                  .message.value_or(QStringLiteral("An error occurred"));
  } catch (const JsonReadError&) {
    message = QStringLiteral("An  Error Occurred");
  }
  log(QString(), u"EXCEPTION MESSAGE FROM RESPONSE HANDLER: " % message);

  switch (response.status) {
    case 200:
    case 201:
      co_return resultText(request, response);
    case 400:
    case 401:
    case 403:
    case 404:
    case 422:
    case 500:
      throw ApiError(response.status, message, QString(), unanswered);
    default:
      throw ApiError(response.status, message + u'!', QStringLiteral("Opss: "), unanswered);
  }
}

QCoro::Task<ApiRequest> ApiClient::withToken(ApiRequest request) {
  if (request.resentAfterRefresh) co_return request;  // keeps the token set for it
  if (request.requiresToken) {
    request.setHeader(kAuthorization, u"Bearer " % co_await m_tokenManager.getValidAccessToken());
  } else {
    request.removeHeader(kAuthorization);
  }
  co_return request;
}

QCoro::Task<HttpResponse> ApiClient::sendOnce(ApiRequest outgoing) {
  const ApiRequest request = co_await withToken(std::move(outgoing));
  logRequest(request);

  std::optional<HttpClientError> failure;
  try {
    HttpResponse response = co_await m_transport.send(request, kTimeout);
    if (response.isSuccess()) {
      logResponse(request, response);
      co_return response;
    }
    failure =
        HttpClientError(HttpClientError::Kind::BadResponse,
                        u"The request returned an invalid status code of " % QString::number(response.status) % u'.',
                        request, response);
  } catch (const HttpClientError& error) {
    failure = error;
  }
  logError(*failure);

  if (failure->response() && failure->response()->status == 401) co_return co_await afterUnauthorized(*failure);
  if (failure->isTransient() && failure->request().retryCount < 2) co_return co_await retry(*failure);
  throw *failure;
}

QCoro::Task<HttpResponse> ApiClient::afterUnauthorized(HttpClientError error) {
  log(QString(), QStringLiteral("401 DETECTED ::: CALLING TOKEN REFRESH"));
  // A request already sent again with a fresh token gets its 401 back: queueing it would wait on
  // the very refresh it is holding up.
  if (error.request().resentAfterRefresh) throw error;
  if (m_isRefreshing) co_return co_await m_queue.enqueue(error.request());
  co_return co_await refreshAndResend(std::move(error));
}

QCoro::Task<HttpResponse> ApiClient::refreshAndResend(HttpClientError error) {
  m_isRefreshing = true;
  auto response = co_await attempt(refreshThenResend(error.request()));
  m_isRefreshing = false;
  if (response) co_return *response;
  m_queue.failAll(
      HttpClientError(HttpClientError::Kind::Unknown, u"Authentication failed: " % response.error(), error.request()));
  throw error;
}

QCoro::Task<HttpResponse> ApiClient::refreshThenResend(ApiRequest request) {
  co_await m_tokenManager.refreshAccessToken();
  request.resentAfterRefresh = true;
  request.setHeader(kAuthorization, u"Bearer " % co_await m_tokenManager.getValidAccessToken());
  const HttpResponse response = co_await sendOnce(request);
  if (!m_queue.isEmpty()) {
    const QString token = co_await m_tokenManager.getValidAccessToken();
    co_await m_queue.process(token, [this](ApiRequest queued) {
      queued.resentAfterRefresh = true;
      return sendOnce(std::move(queued));
    });
  }
  co_return response;
}

QCoro::Task<HttpResponse> ApiClient::retry(HttpClientError error) {
  ApiRequest again = error.request();
  again.retryCount += 1;
  const int number = again.retryCount;
  log(QString(), u"Retrying request (attempt " % QString::number(number) % u"): " % again.url.toString());
  co_await m_timers.sleep(std::chrono::milliseconds(300 * (1 << number)));

  const auto response = co_await attempt(m_transport.send(again, kTimeout));
  if (response && response->isSuccess()) co_return *response;
  const QString failure =
      response ? u"The request returned an invalid status code of " % QString::number(response->status) % u'.'
               : response.error();
  log(QString(), u"Retry attempt " % QString::number(number) % u" failed: " % failure);
  throw error;
}

}  // namespace vantrel
