#pragma once

#include "api/token_store.h"
#include "core/date_time_forms.h"

#include <QStringList>

namespace vantrel::test {

// Tokens held in memory, for tests of the HTTP layer; expiry is kept as the stored text would be.
class MemoryTokenStore final : public TokenStore {
 public:
  QString accessToken;
  QString refreshToken;
  std::optional<QString> expiryText;
  QStringList savedAccessTokens;

  QString getAccessToken() const override { return accessToken; }
  QString getRefreshToken() const override { return refreshToken; }
  std::optional<QDateTime> getTokenExpiry() const override {
    if (!expiryText) return std::nullopt;
    auto parsed = DateTimeForms::parse(*expiryText);
    if (!parsed) throw std::runtime_error("stored token expiry is not a date-time");
    return parsed;
  }
  QCoro::Task<> saveAuthSession(QString token) override {
    accessToken = token;
    savedAccessTokens << token;
    expiryText.reset();
    co_return;
  }
  QCoro::Task<> saveRefreshToken(QString token) override {
    refreshToken = token;
    co_return;
  }
};

}  // namespace vantrel::test
