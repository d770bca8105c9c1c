#pragma once

#include "core/json_fields.h"

#include <QString>

#include <optional>

namespace vantrel {

// The service's answer to a new device sign-in.
struct DesktopInitResult {
  std::optional<QString> deviceCode;
  std::optional<QString> userCode;
  std::optional<QString> verificationUri;
  std::optional<QString> verificationUriComplete;
  std::optional<qint64> expiresInSeconds;
  std::optional<qint64> pollIntervalSeconds;

  static DesktopInitResult fromJson(const Json& object) {
    return {JsonFields::optionalString(object, "deviceCode"),
            JsonFields::optionalString(object, "userCode"),
            JsonFields::optionalString(object, "verificationUri"),
            JsonFields::optionalString(object, "verificationUriComplete"),
            JsonFields::optionalInteger(object, "expiresInSeconds"),
            JsonFields::optionalInteger(object, "pollIntervalSeconds")};
  }
};

}  // namespace vantrel
