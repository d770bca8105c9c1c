#include "time_log.h"

namespace vantrel {
TimeLogProject TimeLogProject::fromJson(const Json& object) {
  JsonFields::requireObject(object, "\"project\"");
  TimeLogProject project;
  project.id = JsonFields::optionalString(object, "id");
  project.name = JsonFields::optionalString(object, "name");
  return project;
}

TimeLog TimeLog::fromJson(const Json& object) {
  JsonFields::requireObject(object, "\"timeLog\"");
  TimeLog timeLog;
  timeLog.id = JsonFields::optionalString(object, "id");
  timeLog.startedAt = JsonFields::optionalDateTimeStrict(object, "startedAt");
  if (const Json* project = JsonFields::optionalObject(object, "project")) {
    timeLog.project = TimeLogProject::fromJson(*project);
  }
  timeLog.status = JsonFields::optionalString(object, "status");
  return timeLog;
}

TimeLogStart TimeLogStart::fromJson(const Json& object) {
  JsonFields::requireObject(object, "\"data\"");
  TimeLogStart start;
  start.message = JsonFields::optionalString(object, "message");
  if (const Json* timeLog = JsonFields::optionalObject(object, "timeLog")) start.timeLog = TimeLog::fromJson(*timeLog);
  return start;
}

}  // namespace vantrel
