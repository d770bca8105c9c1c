#pragma once

#include "activity_window.h"
#include "core/json_fields.h"
#include "screenshot_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// A session recorded while the service could not be reached, kept until it has been replayed.
struct SessionRecord {
  // The stored status values.
  static inline const QString kRecording = QStringLiteral("recording");
  static inline const QString kPendingSync = QStringLiteral("pendingSync");
  static inline const QString kSyncing = QStringLiteral("syncing");

  // "local_" and the microseconds since the epoch at creation.
  QString localId;
  QString projectId;
  std::optional<QString> projectName;
  QDateTime startedAt;
  // None while it is being recorded.
  std::optional<QDateTime> endedAt;
  // Tracked seconds without the pauses, set when the session ends.
  qint64 elapsedSeconds = 0;
  QString status = kPendingSync;
  // The time log opened for it while it is replayed.
  std::optional<QString> serverTimeLogId;
  QList<ScreenshotRecord> screenshots;
  QList<ActivityWindow> activities;
  bool activitiesSynced = false;

  // `now` stands in for absent or unreadable times. Throws JsonReadError on a member of the wrong type, also in a
  // screenshot or a window: the whole record is refused rather than half read.
  static SessionRecord fromJson(const Json& object, const QDateTime& now);
  // All eleven keys; the times in the local form, an unset end as null.
  Json toJson() const;

  bool operator==(const SessionRecord&) const = default;
};

}  // namespace vantrel
