#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

// Where the API layer reads and writes the tokens; kept protected at rest by its implementation.
class TokenStore {
 public:
  virtual ~TokenStore() = default;

  // "" when none is stored.
  virtual QString getAccessToken() const = 0;
  virtual QString getRefreshToken() const = 0;
  // Throws when the stored text is not a date-time.
  virtual std::optional<QDateTime> getTokenExpiry() const = 0;

  // Stores the access token and its expiry.
  virtual QCoro::Task<> saveAuthSession(QString accessToken) = 0;
  virtual QCoro::Task<> saveRefreshToken(QString refreshToken) = 0;
};

}  // namespace vantrel
