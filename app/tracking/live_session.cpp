#include "live_session.h"

#include "core/date_time_forms.h"

namespace vantrel {
namespace {

Json orNull(const std::optional<QString>& value) {
  return value ? Json(value->toStdString()) : Json();
}

}  // namespace

LiveSession LiveSession::fromJson(const Json& object, const QDateTime& now) {
  if (!object.is_object())
    throw JsonReadError(std::string("a live session must be an object, got ") + object.type_name());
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
  object["timeLogId"] = orNull(timeLogId);
  object["projectId"] = orNull(projectId);
  object["projectName"] = orNull(projectName);
  object["startedAt"] = DateTimeForms::local(startedAt).toStdString();
  object["elapsedSeconds"] = elapsedSeconds;
  object["savedAt"] = DateTimeForms::local(savedAt).toStdString();
  return object;
}

}  // namespace vantrel
