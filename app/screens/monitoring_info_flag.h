#pragma once

#include <QCoroTask>
#include <QString>

namespace vantrel {

class StorageService;

// Whether the user has confirmed the monitoring disclosure. Onboarding reads it to decide whether it ends at
// the disclosure or at the home screen; only the disclosure's confirmation writes it, and only ever true.
class MonitoringInfoFlag {
 public:
  static const QString kKey;

  // A missing flag, or a store that could not be loaded, reads as not seen.
  static bool seen(const StorageService& storage);
  // True once the preferences file holds it. Without a store the write is skipped and the flag stays unset, so
  // the next run shows the disclosure again.
  static QCoro::Task<bool> markSeen(StorageService& storage);
};

}  // namespace vantrel
