#pragma once

#include "core/json_fields.h"

#include <QString>

#include <optional>

namespace vantrel {

// The user's notification choices. The desktop app keeps them with the profile and never acts on them.
struct NotificationSettings {
  std::optional<bool> emailNotifications;
  std::optional<bool> pushNotifications;
  std::optional<bool> notifyTimesheetApproved;
  std::optional<bool> notifyTimesheetRejected;
  std::optional<bool> notifyLeaveDecision;
  std::optional<bool> notifyAssignedToProject;

  // Throws JsonReadError when `object` is not an object or a member is not a boolean.
  static NotificationSettings fromJson(const Json& object);
  Json toJson() const;

  bool operator==(const NotificationSettings&) const = default;
};

// The signed-in user, the organisation's settings for them and the screenshot policy: the "data" object of the
// users/me answer. Nothing has a default; a member that is absent or null stays none.
//
// The loosely typed members (displayName, phoneNumber, avatarUrl, jobTitle, timezone, location, organizationId) are
// not checked: they keep the JSON value that arrived, null standing for none.
struct UserProfile {
  std::optional<QString> id;
  std::optional<QString> firstName;
  std::optional<QString> lastName;
  Json displayName;
  std::optional<QString> email;
  Json phoneNumber;
  Json avatarUrl;
  Json jobTitle;
  Json timezone;
  Json location;
  std::optional<QString> role;
  std::optional<bool> is2FAEnabled;
  std::optional<bool> isEmailVerified;
  std::optional<bool> onboardingCompleted;
  std::optional<bool> mustResetPassword;
  Json organizationId;
  std::optional<qint64> screenshotIntervalMinutes;
  std::optional<qint64> screenshotsPerTenMinutes;
  std::optional<NotificationSettings> notificationSettings;

  // Throws JsonReadError when a typed member has another JSON type (a fraction is not an integer), so that the whole
  // answer is refused rather than half read.
  static UserProfile fromJson(const Json& object);
  // Every key in the service's order; none is written as null.
  Json toJson() const;

  bool operator==(const UserProfile&) const = default;
};

// What the profile card shows. A missing profile reads as one whose members are all none.

// "firstName lastName" trimmed; else the service's displayName when it is text with something in it; else
// "Your account".
QString profileDisplayName(const std::optional<UserProfile>& profile);
// The upper-cased first character of each non-empty trimmed name; "?" when there is none.
QString profileInitials(const std::optional<UserProfile>& profile);
// jobTitle whenever it is text, even empty text; else role; else "".
QString profileSubtitle(const std::optional<UserProfile>& profile);

}  // namespace vantrel
