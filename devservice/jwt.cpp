#include "jwt.h"

#include "base64_url.h"
#include "json_text.h"

#include <stdexcept>

namespace vantrel::devservice {
namespace {

std::optional<Json> decodeObject(std::string_view part) {
  const auto text = Base64Url::decode(part);
  if (!text) return std::nullopt;
  auto value = JsonText::parse(*text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace

Jwt::Jwt(const std::array<unsigned char, crypto_auth_hmacsha256_KEYBYTES>& key) : m_key(key) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

Jwt::~Jwt() {
  sodium_memzero(m_key.data(), m_key.size());
}

std::string Jwt::mac(std::string_view signingInput) const {
  std::string tag(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(tag.data()),
                         reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(),
                         m_key.data());
  return tag;
}

std::string Jwt::sign(const Json& claims) const {
  static const std::string header = Base64Url::encode(R"({"alg":"HS256","typ":"JWT"})");
  const std::string signingInput = header + "." + Base64Url::encode(claims.dump());
  return signingInput + "." + Base64Url::encode(mac(signingInput));
}

Jwt::Verified Jwt::verify(std::string_view token) const {
  const size_t first = token.find('.');
  const size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) return {};

  const auto header = decodeObject(token.substr(0, first));
  if (!header || header->value("alg", Json()) != "HS256") return {};
  const auto signature = Base64Url::decode(token.substr(second + 1));
  if (!signature || signature->size() != crypto_auth_hmacsha256_BYTES) return {};

  const std::string_view signingInput = token.substr(0, second);
  if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(signature->data()),
                                    reinterpret_cast<const unsigned char*>(signingInput.data()), signingInput.size(),
                                    m_key.data()) != 0) {
    return {Check::BadSignature, {}};
  }
  auto claims = decodeObject(token.substr(first + 1, second - first - 1));
  if (!claims) return {};
  return {Check::Valid, std::move(*claims)};
}

}  // namespace vantrel::devservice
