#include "permission_provider.h"

#include "core/logger.h"
#include "core/outcome.h"
#include "permission_service.h"

namespace vantrel {

PermissionProvider::PermissionProvider(PermissionService& service, QObject* parent)
    : StateHolder(parent), m_service(service) {
  for (AppPermission permission : allPermissions()) m_statuses.insert(permission, AppPermissionStatus::notDetermined);
}

QCoro::Task<> PermissionProvider::load() {
  setState(ViewState::Busy);
  auto statuses = co_await attempt(m_service.checkAll());
  if (!statuses) {
    setError(statuses.error());
    co_return;
  }
  m_statuses = std::move(*statuses);
  setState(ViewState::DataFetched);
}

QCoro::Task<> PermissionProvider::request(AppPermission permission) {
  log(QString(), u"permission request for " % textForm(permission) % u" initiated");
  if (m_requesting.contains(permission)) co_return;
  m_requesting.insert(permission);
  notifyChanged();

  const auto status = co_await attempt(m_service.request(permission));
  if (status) {
    m_statuses[permission] = *status;
  } else {
    setError(status.error());
  }
  m_requesting.remove(permission);
  notifyChanged();
}

AppPermissionStatus PermissionProvider::statusOf(AppPermission permission) const {
  return m_statuses.value(permission, AppPermissionStatus::notDetermined);
}

bool PermissionProvider::allRequiredGranted() const {
  return std::all_of(requiredPermissions().begin(), requiredPermissions().end(),
                     [this](AppPermission permission) { return isGranted(permission); });
}

}  // namespace vantrel
