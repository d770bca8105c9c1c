#include "token_service.h"

#include "http_error.h"
#include "iso_time.h"
#include "random_source.h"
#include "state_file.h"

#include <algorithm>
#include <cctype>

namespace vantrel::devservice {
namespace {

const char* kindName(TokenKind kind) {
  return kind == TokenKind::Access ? "access" : "refresh";
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TokenService::TokenService(const Clock& clock, std::chrono::seconds accessLifetime, const SigningKey::Bytes& key)
    : m_clock(clock), m_accessLifetime(accessLifetime), m_jwt(key) {}

IssuedToken TokenService::issue(const std::string& userId, TokenKind kind,
                                std::optional<std::chrono::seconds> lifetime) {
  const TimePoint now = m_clock.now();
  const auto duration = lifetime.value_or(kind == TokenKind::Access ? m_accessLifetime : kRefreshLifetime);
  IssuedToken issued;
  issued.id = RandomSource::uuid();
  issued.expiresAt = now + duration;
  issued.token = m_jwt.sign(Json{{"sub", userId},
                                 {"typ", kindName(kind)},
                                 {"jti", issued.id},
                                 {"iat", IsoTime::epochSeconds(now)},
                                 {"exp", IsoTime::epochSeconds(issued.expiresAt)}});
  std::lock_guard lock(m_mutex);
  // The records are kept across restarts, so they would otherwise pile up for as long as the data dir is used.
  std::erase_if(m_issued, [&](const auto& item) { return item.second.expiresAt + kForgetAfter < now; });
  m_issued[issued.id] = Record{userId, kind, false, issued.expiresAt};
  return issued;
}

std::optional<std::string> TokenService::bearerOf(const std::string& authorization) {
  const std::string value = trimmed(authorization);
  if (value.size() < 6) return std::nullopt;
  std::string scheme = value.substr(0, 6);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "bearer" || (value.size() > 6 && value[6] != ' ')) return std::nullopt;
  return trimmed(value.substr(6));
}

std::string TokenService::authenticate(const std::optional<std::string>& authorization, TokenKind expected) const {
  if (!authorization) throw HttpError(401, "Authentication required");
  const auto token = bearerOf(*authorization);
  if (!token) throw HttpError(401, "Authorization must use the Bearer scheme");
  if (token->empty()) throw HttpError(401, "Authentication required");

  const Jwt::Verified verified = m_jwt.verify(*token);
  if (verified.check == Jwt::Check::BadSignature) throw HttpError(401, "Invalid token signature");
  const Json& claims = verified.claims;
  if (verified.check != Jwt::Check::Valid || !claims.contains("jti") || !claims["jti"].is_string() ||
      !claims.contains("sub") || !claims["sub"].is_string() || !claims.contains("exp") ||
      !claims["exp"].is_number_integer()) {
    throw HttpError(401, "Malformed token");
  }

  Record record;
  {
    std::lock_guard lock(m_mutex);
    const auto found = m_issued.find(claims["jti"].get<std::string>());
    if (found == m_issued.end() || found->second.userId != claims["sub"].get<std::string>()) {
      throw HttpError(401, "Unknown token");
    }
    record = found->second;
  }
  if (record.kind != expected) {
    throw HttpError(401, expected == TokenKind::Access ? "A refresh token cannot be used for this request"
                                                       : "An access token cannot be used to refresh");
  }
  if (record.expired || IsoTime::epochSeconds(m_clock.now()) >= claims["exp"].get<long long>()) {
    throw HttpError(401, "Token has expired");
  }
  return record.userId;
}

std::optional<std::string> TokenService::tokenIdOf(const std::optional<std::string>& authorization) const {
  if (!authorization) return std::nullopt;
  const auto token = bearerOf(*authorization);
  if (!token || token->empty()) return std::nullopt;
  const Jwt::Verified verified = m_jwt.verify(*token);
  if (verified.check != Jwt::Check::Valid) return std::nullopt;
  const auto jti = verified.claims.find("jti");
  if (jti == verified.claims.end() || !jti->is_string()) return std::nullopt;
  return jti->get<std::string>();
}

void TokenService::expireAll() {
  std::lock_guard lock(m_mutex);
  for (auto& [id, record] : m_issued) record.expired = true;
}

Json TokenService::snapshot() const {
  std::lock_guard lock(m_mutex);
  Json issued = Json::array();
  for (const auto& [id, record] : m_issued) {
    issued.push_back(Json{{"id", id},
                          {"userId", record.userId},
                          {"kind", kindName(record.kind)},
                          {"expired", record.expired},
                          {"expiresAt", StateFields::time(record.expiresAt)}});
  }
  return Json{{"issued", std::move(issued)}};
}

void TokenService::restore(const Json& state) {
  std::unordered_map<std::string, Record> issued;
  for (const Json& item : StateFields::arrayMember(state, "issued")) {
    Record record;
    const std::string id = StateFields::string(item, "id", 64);
    record.userId = StateFields::string(item, "userId", 64);
    const std::string kind = StateFields::string(item, "kind", 16);
    if (kind != kindName(TokenKind::Access) && kind != kindName(TokenKind::Refresh)) {
      throw StateError("a token has an unknown kind");
    }
    record.kind = kind == kindName(TokenKind::Access) ? TokenKind::Access : TokenKind::Refresh;
    record.expired = StateFields::boolean(item, "expired");
    record.expiresAt = StateFields::time(item, "expiresAt");
    issued[id] = std::move(record);
  }
  std::lock_guard lock(m_mutex);
  m_issued = std::move(issued);
}

void TokenService::reset() {
  std::lock_guard lock(m_mutex);
  m_issued.clear();
}

}  // namespace vantrel::devservice
