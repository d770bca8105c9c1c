#pragma once

#include "account/token_protector.h"

#include <QString>

#include <optional>
#include <string>

namespace vantrel {

// Tokens sealed with the Windows data protection API for the account the program runs as: Windows keeps the key
// with the account's logon secret, so a copied data folder opens nowhere else.
class DpapiTokenProtector : public TokenProtector {
 public:
  // The account is read once: it cannot change while the process runs.
  DpapiTokenProtector();

  // Throws when Windows refuses to seal.
  QCoro::Task<QString> protect(QString token) override;
  std::optional<QString> unprotect(const QString& stored) override;

 private:
  std::wstring m_userSid;
};

}  // namespace vantrel
