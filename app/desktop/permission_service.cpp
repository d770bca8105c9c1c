#include "permission_service.h"

#include "shell/storage_service.h"

namespace vantrel {

QString textForm(AppPermission permission) {
  switch (permission) {
    case AppPermission::screenCapture:
      return QStringLiteral("AppPermission.screenCapture");
    case AppPermission::appUsage:
      return QStringLiteral("AppPermission.appUsage");
    case AppPermission::browserUrlActivity:
      return QStringLiteral("AppPermission.browserUrlActivity");
    case AppPermission::notifications:
      return QStringLiteral("AppPermission.notifications");
  }
  return {};
}

QString PermissionService::flagKey(AppPermission permission) {
  switch (permission) {
    case AppPermission::screenCapture:
      return QStringLiteral("perm_screen_capture_windows");
    case AppPermission::appUsage:
      return QStringLiteral("perm_app_usage_windows");
    case AppPermission::browserUrlActivity:
      return QStringLiteral("perm_browser_url_activity_windows");
    case AppPermission::notifications:
      return QStringLiteral("perm_notifications_windows");
  }
  return {};
}

AppPermissionStatus PermissionService::check(AppPermission permission) const {
  return m_storage.getBool(flagKey(permission)).value_or(false) ? AppPermissionStatus::granted
                                                                : AppPermissionStatus::notDetermined;
}

QCoro::Task<QMap<AppPermission, AppPermissionStatus>> PermissionService::checkAll() const {
  // Reads are served from memory, so the four checks complete together.
  QMap<AppPermission, AppPermissionStatus> statuses;
  for (AppPermission permission : allPermissions()) statuses.insert(permission, check(permission));
  co_return statuses;
}

QCoro::Task<AppPermissionStatus> PermissionService::request(AppPermission permission) {
  co_await m_storage.setBool(flagKey(permission), true);
  co_return AppPermissionStatus::granted;
}

}  // namespace vantrel
