#include "session_record.h"

#include "core/date_time_forms.h"

namespace vantrel {
namespace {

// Every element is read or the whole record is refused: a record half read would be replayed with files or
// activity missing and then deleted as done.
template <class T>
QList<T> listOf(const Json& object, std::string_view key, const QDateTime& now) {
  QList<T> items;
  const Json* array = JsonFields::optionalArray(object, key);
  if (!array) return items;
  items.reserve(qsizetype(array->size()));
  for (const Json& element : *array) {
    if (!element.is_object()) {
      throw JsonReadError("\"" + std::string(key) + "\" must hold objects, got " + element.type_name());
    }
    items.append(T::fromJson(element, now));
  }
  return items;
}

template <class T>
Json arrayOf(const QList<T>& items) {
  Json array = Json::array();
  for (const T& item : items) array.push_back(item.toJson());
  return array;
}

}  // namespace

SessionRecord SessionRecord::fromJson(const Json& object, const QDateTime& now) {
  JsonFields::requireObject(object, "a session record");
  SessionRecord record;
  record.localId = JsonFields::string(object, "localId", QString());
  record.projectId = JsonFields::string(object, "projectId", QString());
  record.projectName = JsonFields::optionalString(object, "projectName");
  record.startedAt = JsonFields::dateTimeLenient(object, "startedAt", now);
  record.endedAt = JsonFields::optionalDateTimeLenient(object, "endedAt");
  record.elapsedSeconds = JsonFields::integer(object, "elapsedSeconds", 0);
  record.status = JsonFields::string(object, "status", kPendingSync);
  record.serverTimeLogId = JsonFields::optionalString(object, "serverTimeLogId");
  record.screenshots = listOf<ScreenshotRecord>(object, "screenshots", now);
  record.activities = listOf<ActivityWindow>(object, "activities", now);
  record.activitiesSynced = JsonFields::boolean(object, "activitiesSynced", false);
  return record;
}

Json SessionRecord::toJson() const {
  Json object = Json::object();
  object["localId"] = localId.toStdString();
  object["projectId"] = projectId.toStdString();
  object["projectName"] = JsonFields::textOrNull(projectName);
  object["startedAt"] = DateTimeForms::local(startedAt).toStdString();
  object["endedAt"] = endedAt ? Json(DateTimeForms::local(*endedAt).toStdString()) : Json();
  object["elapsedSeconds"] = elapsedSeconds;
  object["status"] = status.toStdString();
  object["serverTimeLogId"] = JsonFields::textOrNull(serverTimeLogId);
  object["screenshots"] = arrayOf(screenshots);
  object["activities"] = arrayOf(activities);
  object["activitiesSynced"] = activitiesSynced;
  return object;
}

}  // namespace vantrel
