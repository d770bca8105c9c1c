#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vantrel {

// Keeps token values out of the preferences file in the clear: what is stored is a sealed form that only this
// user on this computer can open. Each platform seals with its own per-user protection.
class TokenProtector {
 public:
  virtual ~TokenProtector() = default;

  // Makes ready to open what is stored. False when the key may exist but could not be reached (a keychain that
  // did not answer): the stored tokens cannot be opened this run, and are not lost either.
  virtual QCoro::Task<bool> reachKey() { co_return true; }
  // The stored form of a token. Throws when the token cannot be sealed.
  virtual QCoro::Task<QString> protect(QString token) = 0;
  // The token back, or none when the stored form cannot be opened (its key gone, a value from elsewhere, or
  // reachKey() not awaited yet where the key takes a wait).
  virtual std::optional<QString> unprotect(const QString& stored) = 0;
  // At sign-out: a key of this user's own goes from wherever it is kept.
  virtual QCoro::Task<> forgetKey() { co_return; }
};

}  // namespace vantrel
