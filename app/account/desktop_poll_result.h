#pragma once

#include "auth_user.h"
#include "core/json_fields.h"

#include <QString>

#include <optional>

namespace vantrel {

enum class AuthPollStatus { Pending, Approved, Expired, Consumed, Unknown };

// One answer of the sign-in poll.
struct DesktopPollResult {
  AuthPollStatus status = AuthPollStatus::Unknown;
  std::optional<qint64> pollIntervalSeconds;
  std::optional<QString> accessToken;
  std::optional<QString> sessionId;
  std::optional<AuthUser> user;

  // Compared exactly: another letter case is not the same status.
  static AuthPollStatus statusFrom(const std::optional<QString>& text) {
    if (text == u"pending") return AuthPollStatus::Pending;
    if (text == u"approved") return AuthPollStatus::Approved;
    if (text == u"expired") return AuthPollStatus::Expired;
    if (text == u"consumed") return AuthPollStatus::Consumed;
    return AuthPollStatus::Unknown;
  }

  static DesktopPollResult fromJson(const Json& object) {
    DesktopPollResult result;
    result.status = statusFrom(JsonFields::optionalString(object, "status"));
    result.pollIntervalSeconds = JsonFields::optionalInteger(object, "pollIntervalSeconds");
    result.accessToken = JsonFields::optionalString(object, "accessToken");
    result.sessionId = JsonFields::optionalString(object, "sessionId");
    if (const Json* user = JsonFields::optionalObject(object, "user")) result.user = AuthUser::fromJson(*user);
    return result;
  }
};

}  // namespace vantrel
