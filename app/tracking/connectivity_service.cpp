#include "connectivity_service.h"

#include "core/logger.h"
#include "core/outcome.h"

namespace vantrel {

ConnectivityService::ConnectivityService(NetworkReachability& reachability, QObject* parent)
    : QObject(parent), m_reachability(reachability) {
  connect(&m_reachability, &NetworkReachability::kindsChanged, this, &ConnectivityService::onKindsChanged);
}

bool ConnectivityService::anyConnection(const QList<ConnectionKind>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [](ConnectionKind kind) { return kind != ConnectionKind::none; });
}

QCoro::Task<bool> ConnectivityService::isOnline() {
  const auto kinds = co_await attempt(m_reachability.currentKinds());
  if (kinds) co_return anyConnection(*kinds);
  log(QStringLiteral("ConnectivityService"), u"connectivity check failed: " % kinds.error());
  co_return true;
}

void ConnectivityService::onKindsChanged(const QList<ConnectionKind>& kinds) {
  if (m_lastKinds == kinds) return;
  m_lastKinds = kinds;
  emit onlineChanged(anyConnection(kinds));
}

}  // namespace vantrel
