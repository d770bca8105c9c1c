#pragma once

#include "core/json_fields.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

// Input activity counted over one sampling window, as kept offline and as sent to the service.
struct ActivityWindow {
  QDateTime windowStart;
  QDateTime windowEnd;
  // The foreground application at the window's end.
  std::optional<QString> activeApp;
  // Never filled by this app; kept so that a stored window reads back whole.
  std::optional<QString> activeWindowTitle;
  std::optional<QString> activeUrl;
  qint64 keyboardStrokes = 0;
  qint64 mouseClicks = 0;
  qint64 mouseScrolls = 0;
  qint64 mouseMovements = 0;
  // 0 to 100.
  qint64 activityPercent = 0;

  // `now` stands in for a bound that is absent or unreadable. Throws JsonReadError on a member of the wrong type.
  static ActivityWindow fromJson(const Json& object, const QDateTime& now);
  // The bounds in the UTC form; the three texts only when present and not empty.
  Json toJson() const;

  bool operator==(const ActivityWindow&) const = default;
};

}  // namespace vantrel
