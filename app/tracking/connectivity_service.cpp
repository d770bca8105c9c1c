#include "connectivity_service.h"

#include "error_reporting.h"
#include "logger.h"

namespace vantrel {

ConnectivityService::ConnectivityService(NetworkReachability& reachability, QObject* parent)
    : QObject(parent), m_reachability(reachability) {
  connect(&m_reachability, &NetworkReachability::kindsChanged, this, &ConnectivityService::onKindsChanged);
}

bool ConnectivityService::anyConnection(const QList<ConnectionKind>& kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [](ConnectionKind kind) { return kind != ConnectionKind::none; });
}

QCoro::Task<bool> ConnectivityService::isOnline() {
  QString failure;
  try {
    co_return anyConnection(co_await m_reachability.currentKinds());
  } catch (...) {
    failure = currentErrorText();
  }
  log(QStringLiteral("ConnectivityService"), u"connectivity check failed: " % failure);
  co_return true;
}

void ConnectivityService::onKindsChanged(const QList<ConnectionKind>& kinds) {
  if (m_lastKinds == kinds) return;
  m_lastKinds = kinds;
  emit onlineChanged(anyConnection(kinds));
}

}  // namespace vantrel
