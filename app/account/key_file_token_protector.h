#pragma once

#include "token_protector.h"

#include <QString>

#include <array>
#include <optional>

namespace vantrel {

class AppPaths;

// Seals each token with a per-user secret key (XSalsa20-Poly1305) that lives in its own owner-only file beside the
// preferences, never in them: the protection where the platform offers none of its own.
class KeyFileTokenProtector : public TokenProtector {
 public:
  static constexpr auto kKeyFileName = "vantrel_token.key";

  explicit KeyFileTokenProtector(const AppPaths& paths) : m_paths(paths) {}

  // Throws when no key can be read or made.
  QString protect(const QString& token) override;
  std::optional<QString> unprotect(const QString& stored) override;

 private:
  using Key = std::array<unsigned char, 32>;
  // Loads the key, creating it on first use when `create` is set.
  const Key* key(bool create);

  const AppPaths& m_paths;
  std::optional<Key> m_key;
};

}  // namespace vantrel
