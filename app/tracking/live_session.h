#pragma once

#include "core/json_fields.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

// The running session as it is kept across a restart, rewritten while it runs.
struct LiveSession {
  // None for a session recorded offline.
  std::optional<QString> timeLogId;
  std::optional<QString> projectId;
  std::optional<QString> projectName;
  QDateTime startedAt;
  qint64 elapsedSeconds = 0;
  QDateTime savedAt;

  // `now` stands in for absent or unreadable times. Throws JsonReadError on a member of the wrong type.
  static LiveSession fromJson(const Json& object, const QDateTime& now);
  // All six keys; both times in the local form, none as null.
  Json toJson() const;

  bool operator==(const LiveSession&) const = default;
};

}  // namespace vantrel
