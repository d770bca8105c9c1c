#pragma once

#include "api_error.h"
#include "api_request.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <stdexcept>

namespace vantrel {

// What came back from the service.
struct HttpResponse {
  int status = 0;
  QString statusMessage;
  std::optional<QByteArray> body;  // none: no body at all
  QUrl finalUrl;                   // the last redirect target, or the request URL

  bool isSuccess() const { return status >= 200 && status <= 299; }
};

// A failure of the HTTP layer itself: no answer in time, no connection, or an answer with a status
// outside 200 to 299.
class HttpClientError : public std::runtime_error {
 public:
  // ProxyLoginRequired: the proxy wants a login (407) it was not given, or refused the one it was.
  enum class Kind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadResponse,
    ConnectionError,
    ProxyLoginRequired,
    Unknown
  };

  HttpClientError(Kind kind, QString message, ApiRequest request, std::optional<HttpResponse> response = std::nullopt,
                  std::optional<QString> proxy = std::nullopt)
      : std::runtime_error(message.toStdString()),
        m_kind(kind),
        m_message(std::move(message)),
        m_request(std::move(request)),
        m_response(std::move(response)),
        m_proxy(std::move(proxy)) {}

  Kind kind() const { return m_kind; }
  QString message() const { return m_message; }
  const ApiRequest& request() const { return m_request; }
  const std::optional<HttpResponse>& response() const { return m_response; }
  // The proxy that failed the request ("host:port"): it could not be reached, or wants a login. None when the
  // failure was not the proxy's.
  const std::optional<QString>& proxy() const { return m_proxy; }
  // Why nothing answered, when nothing did.
  std::optional<ApiError::Unanswered> unanswered() const {
    if (m_response) return std::nullopt;
    return ApiError::Unanswered{m_proxy, m_kind == Kind::ProxyLoginRequired};
  }

  // Worth one more try: the exchange timed out or the connection broke.
  bool isTransient() const {
    return m_kind == Kind::ConnectionTimeout || m_kind == Kind::SendTimeout || m_kind == Kind::ReceiveTimeout ||
           m_kind == Kind::ConnectionError;
  }

 private:
  Kind m_kind;
  QString m_message;
  ApiRequest m_request;
  std::optional<HttpResponse> m_response;
  std::optional<QString> m_proxy;
};

}  // namespace vantrel
