#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace vantrel {

// The error every failed service call raises: its text (prefix + message) can be shown to the user.
class ApiError : public std::runtime_error {
 public:
  // Why no answer came, where none did.
  struct Unanswered {
    // The proxy the request went to, when it was the proxy that could not be reached or would not let the request
    // through ("host:port"); none when the service itself could not be reached.
    std::optional<QString> proxy;
    // The proxy wants a login it was not given: the user declined to sign in to it.
    bool proxyWantsLogin = false;
  };

  ApiError(int status, QString message, QString prefix = {}, std::optional<Unanswered> unanswered = std::nullopt)
      : std::runtime_error(QString(prefix + message).toStdString()),
        m_status(status),
        m_message(std::move(message)),
        m_prefix(std::move(prefix)),
        m_unanswered(std::move(unanswered)) {}

  int status() const { return m_status; }
  QString message() const { return m_message; }
  QString prefix() const { return m_prefix; }
  QString text() const { return QString(m_prefix + m_message); }
  // Set when nothing answered (a time-out, no connection): the status is then the bodiless 500 that stands in for
  // the answer.
  const std::optional<Unanswered>& unanswered() const { return m_unanswered; }

 private:
  int m_status;
  QString m_message;
  QString m_prefix;
  std::optional<Unanswered> m_unanswered;
};

}  // namespace vantrel
