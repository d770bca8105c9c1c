#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

// The written date-time forms of the app and the one parser that reads them all back.
class DateTimeForms {
 public:
  // Local wall-clock time, no zone designator: 2025-03-07T14:05:09.120
  static QString local(const QDateTime& instant);
  // The same fields in UTC with "Z": 2025-03-07T13:05:09.120Z
  static QString utc(const QDateTime& instant);
  // The screenshot form's local time, a space between date and time: 2025-03-07 14:05:09.120
  static QString upload(const QDateTime& instant);

  // ISO-8601: date, "T" or a space, time with optional fraction of any length, optional "Z" or
  // ±hh[:mm]. A zone designator denotes that instant, none the local wall-clock time.
  static std::optional<QDateTime> parse(const QString& text);
};

}  // namespace vantrel
