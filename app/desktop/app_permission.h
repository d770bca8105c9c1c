#pragma once

#include <QList>
#include <QString>

namespace vantrel {

// The monitoring capabilities the user is asked to allow, in the order the screens show them.
enum class AppPermission { screenCapture, appUsage, browserUrlActivity, notifications };

enum class AppPermissionStatus { granted, denied, notDetermined };

inline const QList<AppPermission>& allPermissions() {
  static const QList<AppPermission> all{AppPermission::screenCapture, AppPermission::appUsage,
                                        AppPermission::browserUrlActivity, AppPermission::notifications};
  return all;
}

// Every permission must be granted before a signed-in user reaches the home screen.
inline const QList<AppPermission>& requiredPermissions() {
  return allPermissions();
}

// "AppPermission.screenCapture" and so on, as the log writes them.
QString textForm(AppPermission permission);

}  // namespace vantrel
