#include "monitoring_info_flag.h"

#include "shell/storage_service.h"

namespace vantrel {

const QString MonitoringInfoFlag::kKey = QStringLiteral("monitoring_info_seen");

bool MonitoringInfoFlag::seen(const StorageService& storage) {
  return storage.getBool(kKey).value_or(false);
}

QCoro::Task<bool> MonitoringInfoFlag::markSeen(StorageService& storage) {
  // The storage answers false at once, writing nothing, when it has no store.
  return storage.setBool(kKey, true);
}

}  // namespace vantrel
