#pragma once

#include "json.h"

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace vantrel::devservice {

// HS256 JSON Web Tokens under the data dir's signing key (see SigningKey): no key is built in.
class Jwt {
 public:
  enum class Check { Valid, Malformed, BadSignature };

  struct Verified {
    Check check = Check::Malformed;
    Json claims;  // set when valid
  };

  explicit Jwt(const std::array<unsigned char, crypto_auth_hmacsha256_KEYBYTES>& key);
  ~Jwt();
  Jwt(const Jwt&) = delete;
  Jwt& operator=(const Jwt&) = delete;

  std::string sign(const Json& claims) const;

  // Only the HS256 header is accepted, so "alg": "none" or a key-confusion trick never gets as far as the signature.
  Verified verify(std::string_view token) const;

 private:
  std::string mac(std::string_view signingInput) const;

  std::array<unsigned char, crypto_auth_hmacsha256_KEYBYTES> m_key{};
};

}  // namespace vantrel::devservice
