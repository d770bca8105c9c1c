#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vantrel {

class AppPaths;

// The tokens' sealing key in an owner-only file beside the preferences, never in them: where the key lives when
// no keychain answers.
class TokenKeyFile {
 public:
  using Key = std::array<unsigned char, 32>;
  static constexpr auto kFileName = "vantrel_token.key";

  explicit TokenKeyFile(const AppPaths& paths) : m_paths(paths) {}

  bool exists() const;
  // None when there is no file or it does not hold a key.
  std::optional<Key> read() const;
  // Replaces any file there; throws when the key cannot be written.
  void write(const Key& key) const;
  void remove() const;

 private:
  std::optional<QString> path() const;

  const AppPaths& m_paths;
};

}  // namespace vantrel
