#pragma once

#include "api/api_response.h"
#include "core/json_fields.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

// The project a time log was opened for, as the start answer names it.
struct TimeLogProject {
  std::optional<QString> id;
  std::optional<QString> name;

  static TimeLogProject fromJson(const Json& object);
  bool operator==(const TimeLogProject&) const = default;
};

// The service's time log as the start answer describes it.
struct TimeLog {
  std::optional<QString> id;
  // Usually UTC; text that is not a date-time fails the read.
  std::optional<QDateTime> startedAt;
  std::optional<TimeLogProject> project;
  std::optional<QString> status;

  static TimeLog fromJson(const Json& object);
  bool operator==(const TimeLog&) const = default;
};

// The "data" of the start answer.
struct TimeLogStart {
  std::optional<QString> message;
  std::optional<TimeLog> timeLog;

  // Throws JsonReadError on a member of the wrong type anywhere inside.
  static TimeLogStart fromJson(const Json& object);
  bool operator==(const TimeLogStart&) const = default;
};

// The start answer: {"success", "data": {"message", "timeLog"}, "timestamp"}.
using TimeLogEnvelope = DataEnvelope<TimeLogStart>;

}  // namespace vantrel
