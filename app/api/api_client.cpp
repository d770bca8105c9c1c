#include "api_client.h"

#include "api_error.h"
#include "api_response.h"
#include "error_reporting.h"
#include "logger.h"
#include "masking.h"

#include <cmath>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("API");
const QString kMarker = QStringLiteral("requiresToken");
const QString kAuthorization = QStringLiteral("Authorization");

QString headersText(const ApiClient::Headers& headers) {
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

ApiClient::ApiClient(QString origin, TokenStore& tokens, const Clock& clock, Timers& timers)
    : m_origin(std::move(origin)),
      m_timers(timers),
      m_tokenManager(m_origin, tokens, clock, timers),
      m_mainClient(timers),
      m_retryClient(timers) {}

ApiClient::Headers ApiClient::defaultHeaders() {
  return {{QStringLiteral("Accept"), QStringLiteral("application/json")},
          {QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
}

QCoro::Task<QString> ApiClient::get(QString url, Headers headers) {
  ApiRequest request;
  request.method = "GET";
  request.url = QUrl(url);
  request.headers = std::move(headers);
  request.setHeader(kMarker, QStringLiteral("true"));
  return call(std::move(request));
}

QCoro::Task<QString> ApiClient::post(QString url, std::optional<Headers> headers, std::optional<Json> body,
                                     std::shared_ptr<const MultipartForm> form, bool requiresToken) {
  ApiRequest request;
  request.method = "POST";
  request.url = QUrl(url);
  request.headers = headers.value_or(Headers{});
  request.setHeader(kMarker, requiresToken ? QStringLiteral("true") : QStringLiteral("false"));
  if (form) {
    request.form = std::move(form);
  } else {
    request.jsonBody = std::move(body);
  }
  return call(std::move(request));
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

QCoro::Task<QString> ApiClient::call(ApiRequest request) {
  std::optional<HttpClientError> failure;
  try {
    const HttpResponse response = co_await send(request);
    co_return resultText(request, response);
  } catch (const HttpClientError& error) {
    failure = error;
  } catch (...) {
    throw std::runtime_error("An error occurred");
  }

  log(QString(), QStringLiteral("An error of the HTTP client occurred"));
  // No answer at all (time-out, lost connection) reads as a bodiless 500.
  const HttpResponse response =
      failure->response().value_or(HttpResponse{500, QStringLiteral("Error"), std::nullopt, failure->request().url});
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
      throw ApiError(response.status, message);
    default:
      throw ApiError(response.status, message + u'!', QStringLiteral("Opss: "));
  }
}

QCoro::Task<ApiRequest> ApiClient::withToken(ApiRequest request) {
  const auto marker = request.header(kMarker);
  request.removeHeader(kMarker);
  if (!marker) co_return request;  // sent again after a refresh: keeps the token set for it
  if (*marker == u"true") {
    request.setHeader(kAuthorization, u"Bearer " % co_await m_tokenManager.getValidAccessToken());
  } else {
    request.removeHeader(kAuthorization);
  }
  co_return request;
}

QCoro::Task<HttpResponse> ApiClient::send(ApiRequest outgoing) {
  const ApiRequest request = co_await withToken(std::move(outgoing));
  logRequest(request);

  std::optional<HttpClientError> failure;
  try {
    HttpResponse response = co_await m_mainClient.send(request, kTimeout);
    if (response.isSuccess()) {
      logResponse(request, response);
      co_return response;
    }
    failure = HttpClientError(HttpClientError::Kind::BadResponse,
                              u"The request returned an invalid status code of " % QString::number(response.status) %
                                  u'.',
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
  QString failure;
  try {
    co_await m_tokenManager.refreshAccessToken();
    ApiRequest again = error.request();
    again.resentAfterRefresh = true;
    again.setHeader(kAuthorization, u"Bearer " % co_await m_tokenManager.getValidAccessToken());
    const HttpResponse response = co_await send(again);
    if (!m_queue.isEmpty()) {
      const QString token = co_await m_tokenManager.getValidAccessToken();
      co_await m_queue.process(token, [this](ApiRequest queued) {
        queued.resentAfterRefresh = true;
        return send(std::move(queued));
      });
    }
    m_isRefreshing = false;
    co_return response;
  } catch (...) {
    failure = currentErrorText();
  }
  m_queue.failAll(HttpClientError(HttpClientError::Kind::Unknown, u"Authentication failed: " % failure,
                                  error.request()));
  m_isRefreshing = false;
  throw error;
}

QCoro::Task<HttpResponse> ApiClient::retry(HttpClientError error) {
  ApiRequest again = error.request();
  again.retryCount += 1;
  const int attempt = again.retryCount;
  log(QString(), u"Retrying request (attempt " % QString::number(attempt) % u"): " % again.url.toString());
  co_await m_timers.sleep(std::chrono::milliseconds(300 * (1 << attempt)));

  QString failure;
  try {
    const HttpResponse response = co_await m_retryClient.send(again, kTimeout);
    if (response.isSuccess()) co_return response;
    failure = u"The request returned an invalid status code of " % QString::number(response.status) % u'.';
  } catch (...) {
    failure = currentErrorText();
  }
  log(QString(), u"Retry attempt " % QString::number(attempt) % u" failed: " % failure);
  throw error;
}

}  // namespace vantrel
