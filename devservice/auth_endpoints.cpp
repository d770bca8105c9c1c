#include "auth_endpoints.h"

#include "body_fields.h"
#include "http_error.h"
#include "random_source.h"

namespace vantrel::devservice {

AuthEndpoints::AuthEndpoints(const Envelope& envelope, const Accounts& accounts, DeviceSignIns& signIns,
                             TokenService& tokens, std::string origin)
    : m_envelope(envelope), m_accounts(accounts), m_signIns(signIns), m_tokens(tokens), m_origin(std::move(origin)) {}

void AuthEndpoints::addTo(Router& router) {
  const auto anyone = Router::Audience::Anyone;
  router.add("POST", "/api/v1/auth/desktop/init", anyone,
             [this](const auto& call, auto& response) { init(call, response); });
  router.add("POST", "/api/v1/auth/desktop/poll", anyone,
             [this](const auto& call, auto& response) { poll(call, response); });
  router.add("GET", "/api/v1/auth/tokens/refresh", anyone,
             [this](const auto& call, auto& response) { refresh(call, response); });
}

void AuthEndpoints::init(const Router::Call& call, httplib::Response& response) {
  const Json body = call.body.jsonObject();
  std::string deviceName = BodyFields::requiredString(body, "deviceName", 255);
  const DeviceSignIns::Started started = m_signIns.start(std::move(deviceName));
  const std::string page = m_origin + "/device";
  m_envelope.success(response, 201, "Device sign-in started",
                     Json{{"deviceCode", started.deviceCode},
                          {"userCode", started.userCode},
                          {"verificationUri", page},
                          {"verificationUriComplete", page + "?code=" + started.userCode},
                          {"expiresInSeconds", DeviceSignIns::kLifetime.count()},
                          {"pollIntervalSeconds", DeviceSignIns::kPollInterval.count()}});
}

void AuthEndpoints::poll(const Router::Call& call, httplib::Response& response) {
  const Json body = call.body.jsonObject();
  const std::string deviceCode = BodyFields::requiredString(body, "deviceCode", 256);
  switch (m_signIns.poll(deviceCode)) {
    case DeviceSignIns::PollAnswer::Pending:
      m_envelope.success(response, 200, "Waiting for approval", Json{{"status", "pending"}});
      return;
    case DeviceSignIns::PollAnswer::Expired:
      m_envelope.success(response, 200, "Sign-in request expired", Json{{"status", "expired"}});
      return;
    case DeviceSignIns::PollAnswer::Consumed:
      m_envelope.success(response, 200, "Sign-in request already used", Json{{"status", "consumed"}});
      return;
    case DeviceSignIns::PollAnswer::Approved:
      break;
  }
  const IssuedToken access = m_tokens.issue(m_accounts.userId(), TokenKind::Access);
  m_envelope.success(response, 200, "Sign-in approved",
                     Json{{"status", "approved"},
                          {"accessToken", access.token},
                          {"sessionId", RandomSource::uuid()},
                          {"user", m_accounts.signInUser()}});
}

void AuthEndpoints::refresh(const Router::Call& call, httplib::Response& response) {
  const std::string userId = m_tokens.authenticate(call.authorization(), TokenKind::Refresh);
  const IssuedToken access = m_tokens.issue(userId, TokenKind::Access);
  const IssuedToken refresh = m_tokens.issue(userId, TokenKind::Refresh);
  m_envelope.success(response, 200, "Token refreshed",
                     Json{{"accessToken", access.token}, {"refreshToken", refresh.token}});
}

}  // namespace vantrel::devservice
