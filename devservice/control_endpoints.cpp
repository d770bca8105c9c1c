#include "control_endpoints.h"

#include "body_fields.h"
#include "http_error.h"
#include "iso_time.h"

#include <algorithm>
#include <cctype>

namespace vantrel::devservice {
namespace {

constexpr long long kTenYears = 10LL * 365 * 24 * 3600;

}  // namespace

ControlEndpoints::ControlEndpoints(Parts parts) : m_parts(parts) {}

void ControlEndpoints::add(Router& router, const char* method, const char* path, Action action) {
  router.add(
      method, path, Router::Audience::ThisMachine,
      [this, action](const Router::Call& call, httplib::Response& response) { (this->*action)(call, response); });
}

void ControlEndpoints::addTo(Router& router) {
  add(router, "POST", "/__control/reset", &ControlEndpoints::reset);
  add(router, "POST", "/__control/faults", &ControlEndpoints::addFault);
  add(router, "GET", "/__control/faults", &ControlEndpoints::listFaults);
  add(router, "POST", "/__control/faults/clear", &ControlEndpoints::clearFaults);
  add(router, "POST", "/__control/tokens/expire-all", &ControlEndpoints::expireTokens);
  add(router, "POST", "/__control/tokens/issue", &ControlEndpoints::issueToken);
  add(router, "POST", "/__control/profile", &ControlEndpoints::setProfile);
  add(router, "POST", "/__control/projects", &ControlEndpoints::setProjects);
  add(router, "GET", "/__control/journal", &ControlEndpoints::readJournal);
  add(router, "POST", "/__control/journal/clear", &ControlEndpoints::clearJournal);
  add(router, "GET", "/__control/sign-ins", &ControlEndpoints::listSignIns);
  add(router, "POST", "/__control/sign-ins/approve", &ControlEndpoints::approveSignIn);
  add(router, "POST", "/__control/sign-ins/deny", &ControlEndpoints::denySignIn);
  add(router, "GET", "/__control/time-logs", &ControlEndpoints::listTimeLogs);
  add(router, "POST", "/__control/clock", &ControlEndpoints::advanceClock);
}

Json ControlEndpoints::optionalObject(const Router::Call& call) {
  if (call.body.raw().empty()) return Json::object();
  return call.body.jsonObject();
}

void ControlEndpoints::reset(const Router::Call& call, httplib::Response& response) {
  optionalObject(call);
  m_parts.faults.clear();
  m_parts.accounts.reset();
  m_parts.signIns.reset();
  m_parts.tokens.reset();
  m_parts.timeLogs.reset();
  m_parts.idempotencyKeys.reset();
  m_parts.journal.clear();
  m_parts.clock.reset();
  m_parts.envelope.success(response, 200, "Reset", nullptr);
}

void ControlEndpoints::addFault(const Router::Call& call, httplib::Response& response) {
  const Json body = call.body.jsonObject();
  const std::string path = BodyFields::requiredString(body, "path", 2048);
  if (path.empty() || path.front() != '/' || path.rfind("/__control/", 0) == 0) {
    throw HttpError(400, "path must be a path of the service outside /__control/");
  }
  ScriptedAnswer answer;
  answer.method = BodyFields::optionalString(body, "method", 16).value_or("");
  std::transform(answer.method.begin(), answer.method.end(), answer.method.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  const int count = int(BodyFields::optionalInteger(body, "count", 1, 1000).value_or(1));
  answer.status = int(BodyFields::optionalInteger(body, "status", 100, 599).value_or(0));
  answer.delay = std::chrono::milliseconds(
      BodyFields::optionalInteger(body, "delayMs", 0, FaultPlan::kMaxDelay.count()).value_or(0));
  answer.drop = BodyFields::optionalBoolean(body, "drop").value_or(false);
  answer.contentType = BodyFields::optionalString(body, "contentType", 256).value_or("");
  const auto bodyText = BodyFields::optionalString(body, "bodyText", RequestBody::kMaxBytes);
  const bool hasJsonBody = body.contains("body");
  if (hasJsonBody && bodyText) throw HttpError(400, "Give body or bodyText, not both");
  if (hasJsonBody) answer.body = body["body"].dump(-1, ' ', false, Json::error_handler_t::replace);
  if (bodyText) {
    answer.body = *bodyText;
    if (answer.contentType.empty()) answer.contentType = "text/plain";
  }
  if (answer.body && answer.status == 0) throw HttpError(400, "A scripted body needs a status");
  if (answer.status == 0 && !answer.drop && answer.delay.count() == 0) {
    throw HttpError(400, "Script a status, a delay or a dropped connection");
  }
  if (answer.drop && answer.status != 0) throw HttpError(400, "A dropped connection has no status");
  m_parts.faults.add(path, answer, count);
  m_parts.envelope.success(response, 200, "Scripted", Json{{"pending", m_parts.faults.pending()}});
}

void ControlEndpoints::listFaults(const Router::Call&, httplib::Response& response) {
  m_parts.envelope.success(response, 200, "Scripted answers", Json{{"pending", m_parts.faults.pending()}});
}

void ControlEndpoints::clearFaults(const Router::Call& call, httplib::Response& response) {
  optionalObject(call);
  m_parts.faults.clear();
  m_parts.envelope.success(response, 200, "Cleared", nullptr);
}

void ControlEndpoints::expireTokens(const Router::Call& call, httplib::Response& response) {
  optionalObject(call);
  m_parts.tokens.expireAll();
  m_parts.envelope.success(response, 200, "Every token issued so far has expired", nullptr);
}

void ControlEndpoints::issueToken(const Router::Call& call, httplib::Response& response) {
  const Json body = optionalObject(call);
  const std::string kind = BodyFields::optionalString(body, "kind", 16).value_or("refresh");
  if (kind != "access" && kind != "refresh") throw HttpError(400, "kind must be access or refresh");
  const auto lifetime = BodyFields::optionalInteger(body, "lifetimeSeconds", -kTenYears, kTenYears);
  const IssuedToken issued =
      m_parts.tokens.issue(m_parts.accounts.userId(), kind == "access" ? TokenKind::Access : TokenKind::Refresh,
                           lifetime ? std::optional(std::chrono::seconds(*lifetime)) : std::nullopt);
  m_parts.envelope.success(response, 200, "Token issued",
                           Json{{"kind", kind},
                                {"token", issued.token},
                                {"tokenId", issued.id},
                                {"expiresAt", IsoTime::format(issued.expiresAt)}});
}

void ControlEndpoints::setProfile(const Router::Call& call, httplib::Response& response) {
  m_parts.accounts.setProfileFields(call.body.jsonObject());
  m_parts.envelope.success(response, 200, "Profile changed", m_parts.accounts.profile());
}

void ControlEndpoints::setProjects(const Router::Call& call, httplib::Response& response) {
  const Json body = call.body.jsonObject();
  const auto projects = body.find("projects");
  if (projects == body.end() || !projects->is_array()) throw HttpError(400, "projects must be an array");
  for (const Json& project : *projects) {
    if (!project.is_object()) throw HttpError(400, "Every project must be an object");
  }
  m_parts.accounts.setProjects(*projects);
  m_parts.envelope.success(response, 200, "Projects changed", Json{{"projects", m_parts.accounts.projects()}});
}

void ControlEndpoints::readJournal(const Router::Call& call, httplib::Response& response) {
  const auto path = call.request.has_param("path") ? std::optional(call.request.get_param_value("path")) : std::nullopt;
  m_parts.envelope.success(response, 200, "Journal", Json{{"entries", m_parts.journal.entries(path)}});
}

void ControlEndpoints::clearJournal(const Router::Call& call, httplib::Response& response) {
  optionalObject(call);
  m_parts.journal.clear();
  m_parts.envelope.success(response, 200, "Cleared", nullptr);
}

void ControlEndpoints::listSignIns(const Router::Call&, httplib::Response& response) {
  Json list = Json::array();
  for (const auto& signIn : m_parts.signIns.list()) {
    list.push_back(Json{{"userCode", signIn.userCode},
                        {"deviceName", signIn.deviceName},
                        {"state", DeviceSignIns::stateName(signIn.state)},
                        {"expiresAt", IsoTime::format(signIn.expiresAt)}});
  }
  m_parts.envelope.success(response, 200, "Sign-ins", Json{{"signIns", std::move(list)}});
}

void ControlEndpoints::approveSignIn(const Router::Call& call, httplib::Response& response) {
  decideSignIn(call, response, true);
}

void ControlEndpoints::denySignIn(const Router::Call& call, httplib::Response& response) {
  decideSignIn(call, response, false);
}

void ControlEndpoints::decideSignIn(const Router::Call& call, httplib::Response& response, bool approve) {
  const std::string userCode = BodyFields::requiredString(call.body.jsonObject(), "userCode", 32);
  switch (approve ? m_parts.signIns.approve(userCode) : m_parts.signIns.deny(userCode)) {
    case DeviceSignIns::Decision::Unknown:
      throw HttpError(404, "No sign-in has this user code");
    case DeviceSignIns::Decision::NotPending:
      throw HttpError(409, "This sign-in no longer waits for approval");
    case DeviceSignIns::Decision::Done:
      break;
  }
  m_parts.envelope.success(response, 200, approve ? "Approved" : "Denied", nullptr);
}

void ControlEndpoints::listTimeLogs(const Router::Call&, httplib::Response& response) {
  Json list = Json::array();
  for (const TimeLog& log : m_parts.timeLogs.all()) list.push_back(m_parts.timeLogs.details(log));
  m_parts.envelope.success(response, 200, "Time logs", Json{{"timeLogs", std::move(list)}});
}

void ControlEndpoints::advanceClock(const Router::Call& call, httplib::Response& response) {
  const auto seconds = BodyFields::optionalInteger(call.body.jsonObject(), "advanceSeconds", 0, kTenYears);
  if (!seconds) throw HttpError(400, "advanceSeconds is required");
  m_parts.clock.advance(std::chrono::seconds(*seconds));
  m_parts.envelope.success(response, 200, "Clock advanced", Json{{"now", IsoTime::format(m_parts.clock.now())}});
}

}  // namespace vantrel::devservice
