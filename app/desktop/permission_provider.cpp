#include "permission_provider.h"

#include "error_reporting.h"
#include "logger.h"
#include "permission_service.h"

namespace vantrel {

PermissionProvider::PermissionProvider(PermissionService& service, QObject* parent)
    : StateHolder(parent), m_service(service) {
  for (AppPermission permission : allPermissions()) m_statuses.insert(permission, AppPermissionStatus::notDetermined);
}

QCoro::Task<> PermissionProvider::load() {
  setState(ViewState::Busy);
  QString failure;
  try {
    m_statuses = co_await m_service.checkAll();
    setState(ViewState::DataFetched);
    co_return;
  } catch (...) {
    failure = currentErrorText();
  }
  setError(failure);
}

QCoro::Task<> PermissionProvider::request(AppPermission permission) {
  log(QString(), u"permission request for " % textForm(permission) % u" initiated");
  if (m_requesting.contains(permission)) co_return;
  m_requesting.insert(permission);
  notifyChanged();

  QString failure;
  try {
    m_statuses[permission] = co_await m_service.request(permission);
  } catch (...) {
    failure = currentErrorText();
  }
  if (!failure.isNull()) setError(failure);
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
