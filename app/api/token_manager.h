#pragma once

#include "http_transport.h"

#include <QCoroTask>
#include <QString>

#include <stdexcept>

namespace vantrel {

class Clock;
class TokenStore;

// A refresh did not give new tokens: "No refresh token available" or "Token refresh failed".
class TokenRefreshError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Hands out the access token to send and renews it through the refresh endpoint, straight on the
// transport where no hook sees it: its requests are never logged, retried, or answered with another
// refresh.
class TokenManager {
 public:
  // The transport is the client's own, without its hooks.
  TokenManager(QString origin, TokenStore& store, const Clock& clock, HttpTransport& transport);

  // The token to send now; "" when there is none or a needed refresh failed. Throws only when the
  // stored expiry is not a date-time.
  QCoro::Task<QString> getValidAccessToken();
  QCoro::Task<> refreshAccessToken();

 private:
  QCoro::Task<> requestNewTokens(QString refreshToken);

  QString m_origin;
  TokenStore& m_store;
  const Clock& m_clock;
  HttpTransport& m_client;
};

}  // namespace vantrel
