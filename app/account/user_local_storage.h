#pragma once

#include "api/token_store.h"

#include "shell/preferences_store.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel {

class Clock;
class StorageService;
class TokenProtector;

// The signed-in session's tokens and expiry in the preferences store; token values are kept in
// their protected form there and never logged.
class UserLocalStorage final : public TokenStore {
 public:
  // `userDataKeys` hold what belongs to whoever is signed in (their project list, their running session): a new
  // sign-in may be another person on the same computer account, so it drops them.
  UserLocalStorage(StorageService& storage, TokenProtector& protector, const Clock& clock,
                   QStringList userDataKeys = {});

  QString getAccessToken() const override;
  QString getRefreshToken() const override;
  std::optional<QDateTime> getTokenExpiry() const override;
  QCoro::Task<> saveAuthSession(QString accessToken) override;
  QCoro::Task<> saveRefreshToken(QString refreshToken) override;

  // A new sign-in's token: stored as saveAuthSession does; any refresh token of an earlier session and the
  // user data keys go in the same write.
  QCoro::Task<> saveSignIn(QString accessToken);

  bool hasAccessToken() const;
  QCoro::Task<> clearAuthSession();

  // The local time of a JWT's integer "exp"; none for anything else.
  static std::optional<QDateTime> jwtExpiry(const QString& token);

 private:
  QString readToken(const QString& key) const;
  QCoro::Task<> saveSession(QString accessToken, QList<PreferencesStore::Change> alsoChanged);

  StorageService& m_storage;
  TokenProtector& m_protector;
  const Clock& m_clock;
  QStringList m_userDataKeys;
  // Keys already reported as unreadable, so the log says it once.
  mutable QSet<QString> m_unreadableLogged;
};

}  // namespace vantrel
