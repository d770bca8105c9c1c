#pragma once

#include "accounts.h"
#include "envelope.h"
#include "router.h"
#include "token_service.h"

namespace vantrel::devservice {

// The signed-in user's profile and assigned projects.
class AccountEndpoints {
 public:
  AccountEndpoints(const Envelope& envelope, const Accounts& accounts, const TokenService& tokens);

  void addTo(Router& router);

 private:
  const Envelope& m_envelope;
  const Accounts& m_accounts;
  const TokenService& m_tokens;
};

}  // namespace vantrel::devservice
