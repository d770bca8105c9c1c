#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// Keeps token values out of the preferences file in the clear: what is stored is a sealed form that only this
// user on this computer can open. Each platform seals with its own per-user protection.
class TokenProtector {
 public:
  virtual ~TokenProtector() = default;

  // The stored form of a token. Throws when the token cannot be sealed.
  virtual QString protect(const QString& token) = 0;
  // The token back, or none when the stored form cannot be opened (its key gone, a value from elsewhere).
  virtual std::optional<QString> unprotect(const QString& stored) = 0;
};

}  // namespace vantrel
