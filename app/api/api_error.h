#pragma once

#include <QString>

#include <stdexcept>

namespace vantrel {

// The error every failed service call raises: its text (prefix + message) can be shown to the user.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, QString message, QString prefix = {})
      : std::runtime_error(QString(prefix + message).toStdString()),
        m_status(status),
        m_message(std::move(message)),
        m_prefix(std::move(prefix)) {}

  int status() const { return m_status; }
  QString message() const { return m_message; }
  QString prefix() const { return m_prefix; }
  QString text() const { return QString(m_prefix + m_message); }

 private:
  int m_status;
  QString m_message;
  QString m_prefix;
};

}  // namespace vantrel
