#pragma once

#include "core/json_fields.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

// One screenshot file of a session recorded offline.
struct ScreenshotRecord {
  QString filePath;
  QDateTime capturedAt;
  std::optional<QString> activeApp;
  // The device's time-zone name when it was taken.
  std::optional<QString> timezone;
  // 0-based among this capture's files, and how many files the capture made.
  qint64 monitorIndex = 0;
  qint64 monitorCount = 1;
  // Uploaded, or found missing and so given up.
  bool uploaded = false;

  // `now` stands in for an absent or unreadable capture time. Throws JsonReadError on a member of the wrong type.
  static ScreenshotRecord fromJson(const Json& object, const QDateTime& now);
  // All seven keys, the capture time in the local form, none as null.
  Json toJson() const;

  bool operator==(const ScreenshotRecord&) const = default;
};

}  // namespace vantrel
