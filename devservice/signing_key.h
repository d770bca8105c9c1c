#pragma once

#include <sodium.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace vantrel::devservice {

// The key that signs the service's tokens, kept in <data dir>/signing.key so that tokens handed out before a restart
// still hold after it. It is drawn at random the first time, never built in, and the file is readable by its owner
// only; a key file anyone else could have read or written is refused rather than trusted.
class SigningKey {
 public:
  using Bytes = std::array<unsigned char, crypto_auth_hmacsha256_KEYBYTES>;
  static constexpr const char* kFileName = "signing.key";

  // The key of the data dir, made now when there is none; none (with the reason) when the file cannot be used.
  static std::optional<Bytes> loadOrCreate(const std::filesystem::path& dataDir, std::string& error);
};

}  // namespace vantrel::devservice
