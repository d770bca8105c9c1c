#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vantrel {

class AppPaths;

// Keeps token values out of the preferences file in the clear: each is sealed with a per-user secret
// key (XSalsa20-Poly1305) that lives in its own owner-only file beside the preferences, never in them.
class TokenProtector {
 public:
  static constexpr auto kKeyFileName = "vantrel_token.key";

  explicit TokenProtector(const AppPaths& paths) : m_paths(paths) {}

  // The stored form of a token. Throws when no key can be read or made.
  QString protect(const QString& token);
  // The token back, or none when the stored form cannot be opened (key gone, value from elsewhere).
  std::optional<QString> unprotect(const QString& stored);

 private:
  using Key = std::array<unsigned char, 32>;
  // Loads the key, creating it on first use when `create` is set.
  const Key* key(bool create);

  const AppPaths& m_paths;
  std::optional<Key> m_key;
};

}  // namespace vantrel
