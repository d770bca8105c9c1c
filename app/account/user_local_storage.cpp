#include "user_local_storage.h"

#include "api/proxy_sign_in.h"
#include "core/clock.h"
#include "core/date_time_forms.h"
#include "core/json_fields.h"
#include "core/logger.h"
#include "proxy_login_vault.h"
#include "shell/storage_service.h"
#include "token_protector.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("UserLocalStorage");
const QString kAccessToken = QStringLiteral("access_token");
const QString kRefreshToken = QStringLiteral("refresh_token");
const QString kTokenExpiry = QStringLiteral("token_expiry");
// 9999-12-30T23:59:59Z: a day short of the last second the stored (local) form can hold, so that it stays in
// year 9999 in every time zone.
constexpr qint64 kLatestExp = 253402214399;

}  // namespace

UserLocalStorage::UserLocalStorage(StorageService& storage, TokenProtector& protector, const Clock& clock,
                                   QStringList userDataKeys, QStringList heldKeys, ProxySignIn* proxySignIn)
    : m_storage(storage),
      m_protector(protector),
      m_clock(clock),
      m_userDataKeys(std::move(userDataKeys)),
      m_heldKeys(std::move(heldKeys)),
      m_proxySignIn(proxySignIn) {}

QString UserLocalStorage::readToken(const QString& key) const {
  const auto stored = m_storage.getString(key);
  if (!stored) return QString();
  if (auto token = m_protector.unprotect(*stored)) return *token;
  if (!m_unreadableLogged.contains(key)) {
    m_unreadableLogged.insert(key);
    log(kTag, u"stored " % key % u" cannot be unprotected (key missing or from another account); treated as none");
  }
  return QString();
}

QString UserLocalStorage::getAccessToken() const {
  return readToken(kAccessToken);
}

QString UserLocalStorage::getRefreshToken() const {
  return readToken(kRefreshToken);
}

std::optional<QDateTime> UserLocalStorage::getTokenExpiry() const {
  const auto stored = m_storage.getString(kTokenExpiry);
  if (!stored) return std::nullopt;
  auto expiry = DateTimeForms::parse(*stored);
  if (!expiry) throw std::runtime_error("stored token expiry is not a date-time: " + stored->toStdString());
  return expiry;
}

QCoro::Task<> UserLocalStorage::saveAuthSession(QString accessToken) {
  co_await saveSession(std::move(accessToken), {});
}

QCoro::Task<> UserLocalStorage::saveSignIn(QString accessToken) {
  // A refresh token left from an earlier session would otherwise refresh this user into that session, and an earlier
  // user's projects would show in this one's picker.
  QList<PreferencesStore::Change> dropEarlierSession{{kRefreshToken, std::nullopt}};
  for (const QString& key : m_userDataKeys) dropEarlierSession.append({key, std::nullopt});
  // A token that names no one leaves the held work where it is, as it was before anyone could be told apart.
  if (const auto owner = jwtSubject(accessToken)) dropEarlierSession += exchangeHeldData(*owner);
  co_await saveSession(std::move(accessToken), dropEarlierSession);
}

QList<PreferencesStore::Change> UserLocalStorage::exchangeHeldData(const QString& newOwner) const {
  const std::optional<QString> previousOwner = m_storage.getString(kDataOwner);
  if (previousOwner == newOwner) return {};
  QList<PreferencesStore::Change> changes;
  for (const QString& key : m_heldKeys) {
    const auto current = m_storage.getString(key);
    if (current && !current->isEmpty() && previousOwner) {
      changes.append({heldKeyOf(key, *previousOwner), *current});
      log(kTag, u"held " % key % u" of the account signed in before set aside");
    }
    // Without a known owner the work stays with whoever signs in now, as it did before owners were kept.
    if (!previousOwner && current) continue;
    const QString mineKey = heldKeyOf(key, newOwner);
    const auto mine = m_storage.getString(mineKey);
    changes.append({key, mine ? std::optional<PreferencesStore::Value>(*mine) : std::nullopt});
    if (mine) changes.append({mineKey, std::nullopt});
  }
  changes.append({kDataOwner, newOwner});
  return changes;
}

QCoro::Task<> UserLocalStorage::saveSession(QString accessToken, QList<PreferencesStore::Change> alsoChanged) {
  const QDateTime expiry = jwtExpiry(accessToken).value_or(m_clock.now().addSecs(3600));
  // The token and its expiry are one write, so a kill never pairs a token with another token's expiry.
  const QString sealed = co_await m_protector.protect(accessToken);
  const QList<PreferencesStore::Change> changes{{kAccessToken, sealed}, {kTokenExpiry, DateTimeForms::local(expiry)}};
  co_await m_storage.write(changes + alsoChanged);
  log(kTag, u"Auth session saved (expiry=" % expiry.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz") % u')');
}

QCoro::Task<> UserLocalStorage::saveRefreshToken(QString refreshToken) {
  const QString sealed = co_await m_protector.protect(refreshToken);
  co_await m_storage.setString(kRefreshToken, sealed);
}

bool UserLocalStorage::hasAccessToken() const {
  return m_storage.containsKey(kAccessToken);
}

QCoro::Task<> UserLocalStorage::clearAuthSession() {
  // One write: a kill between separate removals would leave this session's refresh token for the next user.
  const QList<PreferencesStore::Change> removals{{kAccessToken, std::nullopt},
                                                 {kRefreshToken, std::nullopt},
                                                 {kTokenExpiry, std::nullopt},
                                                 {ProxyLoginVault::kKey, std::nullopt}};
  if (m_proxySignIn) m_proxySignIn->forgetLogin();
  co_await m_storage.write(removals);
  // After the tokens: a kill in between leaves a key that seals nothing, never tokens without their key.
  co_await m_protector.forgetKey();
}

QCoro::Task<bool> UserLocalStorage::reachTokenKey() {
  co_return co_await m_protector.reachKey();
}

Json UserLocalStorage::jwtClaims(const QString& token) {
  const QStringList parts = token.split(u'.');
  if (parts.size() != 3) throw std::runtime_error("not a JWT");
  QByteArray payload = parts[1].toLatin1();
  payload.append(QByteArray((4 - payload.size() % 4) % 4, '='));
  const auto decoded =
      QByteArray::fromBase64Encoding(payload, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw std::runtime_error("the payload is not base64url");
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(*decoded);
  if (utf8.hasError()) throw std::runtime_error("the payload is not UTF-8");
  Json claims = JsonFields::parse(text.toUtf8());
  if (!claims.is_object()) throw std::runtime_error("the payload is not a JSON object");
  return claims;
}

std::optional<QString> UserLocalStorage::jwtSubject(const QString& token) {
  static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9._:|-]{1,128}$"));
  try {
    const Json claims = jwtClaims(token);
    const auto sub = claims.find("sub");
    if (sub == claims.end() || !sub->is_string()) return std::nullopt;
    const QString subject = QString::fromStdString(sub->get<std::string>());
    if (!plainId.match(subject).hasMatch()) return std::nullopt;
    return subject;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<QDateTime> UserLocalStorage::jwtExpiry(const QString& token) {
  if (token.split(u'.').size() != 3) return std::nullopt;
  try {
    const Json claims = jwtClaims(token);
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number_integer()) return std::nullopt;
    // Outside these years the expiry cannot be stored and read back (and exp * 1000 may overflow).
    const bool inRange = exp->is_number_unsigned() ? exp->get<quint64>() <= quint64(kLatestExp)
                                                   : exp->get<qint64>() >= 0 && exp->get<qint64>() <= kLatestExp;
    if (!inRange) throw std::runtime_error("\"exp\" lies outside the years 1970 to 9999");
    return QDateTime::fromMSecsSinceEpoch(exp->get<qint64>() * 1000, Qt::LocalTime);
  } catch (const std::exception& error) {
    log(kTag, u"JWT expiry parse failed: " % QString::fromUtf8(error.what()));
    return std::nullopt;
  }
}

}  // namespace vantrel
