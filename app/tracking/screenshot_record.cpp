#include "screenshot_record.h"

#include "core/date_time_forms.h"

namespace vantrel {
ScreenshotRecord ScreenshotRecord::fromJson(const Json& object, const QDateTime& now) {
  JsonFields::requireObject(object, "a screenshot");
  ScreenshotRecord record;
  record.filePath = JsonFields::string(object, "filePath", QString());
  record.capturedAt = JsonFields::dateTimeLenient(object, "capturedAt", now);
  record.activeApp = JsonFields::optionalString(object, "activeApp");
  record.timezone = JsonFields::optionalString(object, "timezone");
  record.monitorIndex = JsonFields::integer(object, "monitorIndex", 0);
  record.monitorCount = JsonFields::integer(object, "monitorCount", 1);
  record.uploaded = JsonFields::boolean(object, "uploaded", false);
  return record;
}

Json ScreenshotRecord::toJson() const {
  Json object = Json::object();
  object["filePath"] = filePath.toStdString();
  object["capturedAt"] = DateTimeForms::local(capturedAt).toStdString();
  object["activeApp"] = JsonFields::textOrNull(activeApp);
  object["timezone"] = JsonFields::textOrNull(timezone);
  object["monitorIndex"] = monitorIndex;
  object["monitorCount"] = monitorCount;
  object["uploaded"] = uploaded;
  return object;
}

}  // namespace vantrel
