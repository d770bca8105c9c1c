#pragma once

#include "app_permission.h"
#include "core/state_holder.h"

#include <QCoroTask>
#include <QMap>
#include <QSet>

namespace vantrel {

class PermissionService;

// The four consents as the screens observe them.
class PermissionProvider : public StateHolder {
  Q_OBJECT

 public:
  explicit PermissionProvider(PermissionService& service, QObject* parent = nullptr);

  QCoro::Task<> load();
  QCoro::Task<> request(AppPermission permission);

  AppPermissionStatus statusOf(AppPermission permission) const;
  bool isGranted(AppPermission permission) const { return statusOf(permission) == AppPermissionStatus::granted; }
  bool isRequesting(AppPermission permission) const { return m_requesting.contains(permission); }
  bool allRequiredGranted() const;

 private:
  PermissionService& m_service;
  QMap<AppPermission, AppPermissionStatus> m_statuses;
  QSet<AppPermission> m_requesting;
};

}  // namespace vantrel
