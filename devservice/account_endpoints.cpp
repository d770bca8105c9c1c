#include "account_endpoints.h"

namespace vantrel::devservice {

AccountEndpoints::AccountEndpoints(const Envelope& envelope, const Accounts& accounts, const TokenService& tokens)
    : m_envelope(envelope), m_accounts(accounts), m_tokens(tokens) {}

void AccountEndpoints::addTo(Router& router) {
  router.add("GET", "/api/v1/users/me", Router::Audience::Anyone,
             [this](const Router::Call& call, httplib::Response& response) {
               m_tokens.authenticate(call.authorization(), TokenKind::Access);
               m_envelope.success(response, 200, "Profile retrieved", m_accounts.profile());
             });
  router.add("GET", "/api/v1/me/projects", Router::Audience::Anyone,
             [this](const Router::Call& call, httplib::Response& response) {
               m_tokens.authenticate(call.authorization(), TokenKind::Access);
               m_envelope.success(response, 200, "Projects retrieved", Json{{"projects", m_accounts.projects()}});
             });
}

}  // namespace vantrel::devservice
