#pragma once

#include "accounts.h"
#include "device_sign_ins.h"
#include "envelope.h"
#include "router.h"
#include "token_service.h"

#include <string>

namespace vantrel::devservice {

// Device sign-in (init and poll) and the token refresh.
class AuthEndpoints {
 public:
  AuthEndpoints(const Envelope& envelope, const Accounts& accounts, DeviceSignIns& signIns, TokenService& tokens,
                std::string origin);

  void addTo(Router& router);

 private:
  void init(const Router::Call& call, httplib::Response& response);
  void poll(const Router::Call& call, httplib::Response& response);
  void refresh(const Router::Call& call, httplib::Response& response);

  const Envelope& m_envelope;
  const Accounts& m_accounts;
  DeviceSignIns& m_signIns;
  TokenService& m_tokens;
  const std::string m_origin;
};

}  // namespace vantrel::devservice
