#include "user_profile.h"

#include <QStringView>

#include <limits>

namespace vantrel {
namespace {

// The service sends these as whole numbers; a fraction or a string means the document is not one we understand, so
// the shared reader's "any number, truncated" is too lenient here.
std::optional<qint64> strictInteger(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  const bool fits =
      found->is_number_integer() &&
      !(found->is_number_unsigned() && found->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()));
  if (!fits) throw JsonReadError("\"" + std::string(key) + "\" must be an integer, got " + found->dump());
  return found->get<qint64>();
}

// Loosely typed members keep whatever arrived; absent and null both become null.
Json anyValue(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? Json() : *found;
}

Json orNull(const std::optional<QString>& value) {
  return JsonFields::textOrNull(value);
}

template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

// The first character, never half of a surrogate pair.
QStringView firstCharacter(const QString& text) {
  if (text.isEmpty()) return {};
  const qsizetype length = text.size() > 1 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
  return QStringView(text).left(length);
}

}  // namespace

NotificationSettings NotificationSettings::fromJson(const Json& object) {
  JsonFields::requireObject(object, "notificationSettings");
  NotificationSettings settings;
  settings.emailNotifications = JsonFields::optionalBoolean(object, "emailNotifications");
  settings.pushNotifications = JsonFields::optionalBoolean(object, "pushNotifications");
  settings.notifyTimesheetApproved = JsonFields::optionalBoolean(object, "notifyTimesheetApproved");
  settings.notifyTimesheetRejected = JsonFields::optionalBoolean(object, "notifyTimesheetRejected");
  settings.notifyLeaveDecision = JsonFields::optionalBoolean(object, "notifyLeaveDecision");
  settings.notifyAssignedToProject = JsonFields::optionalBoolean(object, "notifyAssignedToProject");
  return settings;
}

Json NotificationSettings::toJson() const {
  Json object = Json::object();
  object["emailNotifications"] = orNull(emailNotifications);
  object["pushNotifications"] = orNull(pushNotifications);
  object["notifyTimesheetApproved"] = orNull(notifyTimesheetApproved);
  object["notifyTimesheetRejected"] = orNull(notifyTimesheetRejected);
  object["notifyLeaveDecision"] = orNull(notifyLeaveDecision);
  object["notifyAssignedToProject"] = orNull(notifyAssignedToProject);
  return object;
}

UserProfile UserProfile::fromJson(const Json& object) {
  JsonFields::requireObject(object, "the profile");
  UserProfile profile;
  profile.id = JsonFields::optionalString(object, "id");
  profile.firstName = JsonFields::optionalString(object, "firstName");
  profile.lastName = JsonFields::optionalString(object, "lastName");
  profile.displayName = anyValue(object, "displayName");
  profile.email = JsonFields::optionalString(object, "email");
  profile.phoneNumber = anyValue(object, "phoneNumber");
  profile.avatarUrl = anyValue(object, "avatarUrl");
  profile.jobTitle = anyValue(object, "jobTitle");
  profile.timezone = anyValue(object, "timezone");
  profile.location = anyValue(object, "location");
  profile.role = JsonFields::optionalString(object, "role");
  profile.is2FAEnabled = JsonFields::optionalBoolean(object, "is2FAEnabled");
  profile.isEmailVerified = JsonFields::optionalBoolean(object, "isEmailVerified");
  profile.onboardingCompleted = JsonFields::optionalBoolean(object, "onboardingCompleted");
  profile.mustResetPassword = JsonFields::optionalBoolean(object, "mustResetPassword");
  profile.organizationId = anyValue(object, "organizationId");
  profile.screenshotIntervalMinutes = strictInteger(object, "screenshotIntervalMinutes");
  profile.screenshotsPerTenMinutes = strictInteger(object, "screenshotsPerTenMinutes");
  if (const Json* settings = JsonFields::optionalObject(object, "notificationSettings")) {
    profile.notificationSettings = NotificationSettings::fromJson(*settings);
  }
  return profile;
}

Json UserProfile::toJson() const {
  Json object = Json::object();
  object["id"] = orNull(id);
  object["firstName"] = orNull(firstName);
  object["lastName"] = orNull(lastName);
  object["displayName"] = displayName;
  object["email"] = orNull(email);
  object["phoneNumber"] = phoneNumber;
  object["avatarUrl"] = avatarUrl;
  object["jobTitle"] = jobTitle;
  object["timezone"] = timezone;
  object["location"] = location;
  object["role"] = orNull(role);
  object["is2FAEnabled"] = orNull(is2FAEnabled);
  object["isEmailVerified"] = orNull(isEmailVerified);
  object["onboardingCompleted"] = orNull(onboardingCompleted);
  object["mustResetPassword"] = orNull(mustResetPassword);
  object["organizationId"] = organizationId;
  object["screenshotIntervalMinutes"] = orNull(screenshotIntervalMinutes);
  object["screenshotsPerTenMinutes"] = orNull(screenshotsPerTenMinutes);
  object["notificationSettings"] = notificationSettings ? notificationSettings->toJson() : Json();
  return object;
}

QString profileDisplayName(const std::optional<UserProfile>& profile) {
  if (profile) {
    const QString joined =
        QString(profile->firstName.value_or(QString()) % u' ' % profile->lastName.value_or(QString())).trimmed();
    if (!joined.isEmpty()) return joined;
    if (profile->displayName.is_string()) {
      const QString given = JsonFields::toQString(profile->displayName.get_ref<const std::string&>());
      if (!given.trimmed().isEmpty()) return given;
    }
  }
  return QStringLiteral("Your account");
}

QString profileInitials(const std::optional<UserProfile>& profile) {
  if (!profile) return QStringLiteral("?");
  const QString first = profile->firstName.value_or(QString()).trimmed();
  const QString last = profile->lastName.value_or(QString()).trimmed();
  const QString initials = QString(firstCharacter(first) % firstCharacter(last)).toUpper();
  return initials.isEmpty() ? QStringLiteral("?") : initials;
}

QString profileSubtitle(const std::optional<UserProfile>& profile) {
  if (!profile) return QString();
  if (profile->jobTitle.is_string()) return JsonFields::toQString(profile->jobTitle.get_ref<const std::string&>());
  return profile->role.value_or(QString());
}

}  // namespace vantrel
