#include "sync_progress.h"

#include <QStringBuilder>

namespace vantrel {

QString SyncProgress::detail() const {
  const QString progress = totalScreenshots < 1 ? QStringLiteral("Preparing upload…")
                                                : QString::number(uploadedScreenshots) % u" of " %
                                                      QString::number(totalScreenshots) % u" screenshots uploaded";
  return u"Session " % QString::number(currentSessionIndex) % u" of " % QString::number(totalSessions) % u" · " %
         progress;
}

std::optional<double> SyncProgress::fraction() const {
  if (totalScreenshots < 1) return std::nullopt;
  return double(uploadedScreenshots) / double(totalScreenshots);
}

}  // namespace vantrel
