#pragma once

#include <QString>

#include <optional>

namespace vantrel {

// Where a replay of offline work stands, as the screens show it.
struct SyncProgress {
  bool isSyncing = false;
  int totalSessions = 0;
  // 1-based; 0 when no replay runs.
  int currentSessionIndex = 0;
  int uploadedScreenshots = 0;
  int totalScreenshots = 0;

  static QString title() { return QStringLiteral("Syncing offline work"); }
  // "Session 2 of 3 · 4 of 10 screenshots uploaded", or "… · Preparing upload…" before a session's first screenshot.
  QString detail() const;
  // The share of the session's screenshots uploaded; none while the session has none (an indeterminate bar).
  std::optional<double> fraction() const;

  bool operator==(const SyncProgress&) const = default;
};

}  // namespace vantrel
