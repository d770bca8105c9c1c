#include "live_session.h"

#include "core/date_time_forms.h"

namespace vantrel {
LiveSession LiveSession::fromJson(const Json& object, const QDateTime& now) {
  JsonFields::requireObject(object, "a live session");
  LiveSession session;
  session.timeLogId = JsonFields::optionalString(object, "timeLogId");
  session.projectId = JsonFields::optionalString(object, "projectId");
  session.projectName = JsonFields::optionalString(object, "projectName");
  session.startedAt = JsonFields::dateTimeLenient(object, "startedAt", now);
  session.elapsedSeconds = JsonFields::integer(object, "elapsedSeconds", 0);
  session.savedAt = JsonFields::dateTimeLenient(object, "savedAt", now);
  return session;
}

Json LiveSession::toJson() const {
  Json object = Json::object();
  object["timeLogId"] = JsonFields::textOrNull(timeLogId);
  object["projectId"] = JsonFields::textOrNull(projectId);
  object["projectName"] = JsonFields::textOrNull(projectName);
  object["startedAt"] = DateTimeForms::local(startedAt).toStdString();
  object["elapsedSeconds"] = elapsedSeconds;
  object["savedAt"] = DateTimeForms::local(savedAt).toStdString();
  return object;
}

}  // namespace vantrel
