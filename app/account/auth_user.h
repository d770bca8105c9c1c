#pragma once

#include "core/json_fields.h"

#include <QString>

#include <optional>

namespace vantrel {

// The user an approved sign-in belongs to.
struct AuthUser {
  std::optional<QString> id;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  std::optional<QString> email;
  std::optional<QString> avatarUrl;
  std::optional<QString> role;
  std::optional<QString> organizationId;

  static AuthUser fromJson(const Json& object) {
    return {JsonFields::optionalString(object, "id"),
            JsonFields::optionalString(object, "firstName"),
            JsonFields::optionalString(object, "lastName"),
            JsonFields::optionalString(object, "email"),
            JsonFields::optionalString(object, "avatarUrl"),
            JsonFields::optionalString(object, "role"),
            JsonFields::optionalString(object, "organizationId")};
  }
};

}  // namespace vantrel
