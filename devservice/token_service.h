#pragma once

#include "clock.h"
#include "json.h"
#include "jwt.h"
#include "signing_key.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vantrel::devservice {

enum class TokenKind { Access, Refresh };

struct IssuedToken {
  std::string token;
  std::string id;  // the "jti" claim: safe to show, it proves nothing on its own
  TimePoint expiresAt;
};

// Issues the access and refresh tokens and decides, for every authenticated request, whether its bearer is good.
// Each issued token is remembered by its id, so a reset or "expire every token" reaches tokens already handed out.
class TokenService {
 public:
  static constexpr std::chrono::seconds kRefreshLifetime{30 * 24 * 3600};

  // Records of tokens this long past their expiry are forgotten: such a token then reads as unknown, not expired.
  static constexpr std::chrono::seconds kForgetAfter{30 * 24 * 3600};

  TokenService(const Clock& clock, std::chrono::seconds accessLifetime, const SigningKey::Bytes& key);

  IssuedToken issue(const std::string& userId, TokenKind kind, std::optional<std::chrono::seconds> lifetime = {});

  // The user id behind a good bearer of the expected kind; otherwise throws a 401 HttpError naming the reason
  // (missing, malformed, badly signed, expired, unknown or of the other kind).
  std::string authenticate(const std::optional<std::string>& authorization, TokenKind expected) const;

  // The id of a token this service signed, expired or not; for the journal, which never shows the token itself.
  std::optional<std::string> tokenIdOf(const std::optional<std::string>& authorization) const;

  void expireAll();
  void reset();
  // The records of issued tokens (ids, never the tokens) as the state file keeps them; restore() throws a StateError
  // for a bad document.
  Json snapshot() const;
  void restore(const Json& state);

 private:
  struct Record {
    std::string userId;
    TokenKind kind;
    bool expired = false;
    TimePoint expiresAt;
  };

  static std::optional<std::string> bearerOf(const std::string& authorization);

  const Clock& m_clock;
  const std::chrono::seconds m_accessLifetime;
  Jwt m_jwt;
  mutable std::mutex m_mutex;
  std::unordered_map<std::string, Record> m_issued;
};

}  // namespace vantrel::devservice
