#pragma once

#include "api/token_store.h"

#include "core/json_fields.h"
#include "shell/preferences_store.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel {

class Clock;
class ProxySignIn;
class StorageService;
class TokenProtector;

// The signed-in session's tokens and expiry in the preferences store; token values are kept in
// their protected form there and never logged.
class UserLocalStorage final : public TokenStore {
 public:
  // `userDataKeys` hold what belongs to whoever is signed in (their project list): a new sign-in may be another person
  // on the same computer account, so it drops them.
  //
  // `heldKeys` hold one person's work not yet sent or not yet ended (sessions kept offline, the running session's
  // record). Another person's sign-in must neither
  // drop it nor send it as theirs: it is set aside under its owner's account id (the token's "sub"), and the
  // newcomer's own work, set aside at an earlier sign-in of someone else, comes back.
  //
  // The proxy login goes with the session: a sign-out removes it, and `proxySignIn` forgets its copy, so that the
  // next person to sign in here is not let through the proxy as the last one.
  UserLocalStorage(StorageService& storage, TokenProtector& protector, const Clock& clock,
                   QStringList userDataKeys = {}, QStringList heldKeys = {}, ProxySignIn* proxySignIn = nullptr);

  static inline const QString kDataOwner = QStringLiteral("user_data_owner");
  // Where a held key's value waits while another account is signed in.
  static QString heldKeyOf(const QString& key, const QString& owner) { return key % u'@' % owner; }

  QString getAccessToken() const override;
  QString getRefreshToken() const override;
  std::optional<QDateTime> getTokenExpiry() const override;
  QCoro::Task<> saveAuthSession(QString accessToken) override;
  QCoro::Task<> saveRefreshToken(QString refreshToken) override;

  // A new sign-in's token: stored as saveAuthSession does; any refresh token of an earlier session, the user data
  // keys and the held keys' exchange go in the same write.
  QCoro::Task<> saveSignIn(QString accessToken);

  bool hasAccessToken() const;
  // Awaited before the stored tokens are first read. False when their key could not be reached this run (a
  // keychain that did not answer): they then read as none, yet stay stored for a later run.
  QCoro::Task<bool> reachTokenKey();
  // Sign-out: the tokens and the proxy login, then their key.
  QCoro::Task<> clearAuthSession();

  // The local time of a JWT's integer "exp"; none for anything else.
  static std::optional<QDateTime> jwtExpiry(const QString& token);
  // A JWT's "sub" when it is a short plain id; none for anything else. Read only to tell the people who sign in
  // here apart, never to trust them.
  static std::optional<QString> jwtSubject(const QString& token);

 private:
  QString readToken(const QString& key) const;
  QCoro::Task<> saveSession(QString accessToken, QList<PreferencesStore::Change> alsoChanged);
  // Throws when the token is not a JWT with a JSON object for payload.
  static Json jwtClaims(const QString& token);
  QList<PreferencesStore::Change> exchangeHeldData(const QString& newOwner) const;

  StorageService& m_storage;
  TokenProtector& m_protector;
  const Clock& m_clock;
  QStringList m_userDataKeys;
  QStringList m_heldKeys;
  ProxySignIn* m_proxySignIn;
  // Keys already reported as unreadable, so the log says it once.
  mutable QSet<QString> m_unreadableLogged;
};

}  // namespace vantrel
