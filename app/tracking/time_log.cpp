#include "time_log.h"

#include "core/date_time_forms.h"

namespace vantrel {
namespace {

void requireObject(const Json& value, const char* what) {
  if (!value.is_object()) throw JsonReadError(std::string(what) + " must be an object, got " + value.type_name());
}

// Like JsonFields::optionalDateTimeStrict, but the error names only the key: the answer's text is the service's
// and ends up in logs and reports, where a value has no business appearing.
std::optional<QDateTime> strictDateTime(const Json& object, std::string_view key) {
  const auto text = JsonFields::optionalString(object, key);
  if (!text) return std::nullopt;
  auto parsed = DateTimeForms::parse(*text);
  if (!parsed) throw JsonReadError("\"" + std::string(key) + "\" is not a date-time");
  return parsed;
}

}  // namespace

TimeLogProject TimeLogProject::fromJson(const Json& object) {
  requireObject(object, "\"project\"");
  TimeLogProject project;
  project.id = JsonFields::optionalString(object, "id");
  project.name = JsonFields::optionalString(object, "name");
  return project;
}

TimeLog TimeLog::fromJson(const Json& object) {
  requireObject(object, "\"timeLog\"");
  TimeLog timeLog;
  timeLog.id = JsonFields::optionalString(object, "id");
  timeLog.startedAt = strictDateTime(object, "startedAt");
  if (const Json* project = JsonFields::optionalObject(object, "project")) {
    timeLog.project = TimeLogProject::fromJson(*project);
  }
  timeLog.status = JsonFields::optionalString(object, "status");
  return timeLog;
}

TimeLogStart TimeLogStart::fromJson(const Json& object) {
  requireObject(object, "\"data\"");
  TimeLogStart start;
  start.message = JsonFields::optionalString(object, "message");
  if (const Json* timeLog = JsonFields::optionalObject(object, "timeLog")) start.timeLog = TimeLog::fromJson(*timeLog);
  return start;
}

}  // namespace vantrel
