#include "activity_window.h"

#include "core/date_time_forms.h"

namespace vantrel {
namespace {

// The service reads an empty text as a value; the windows it gets from us carry a text only when one is known.
void putWhenPresent(Json& object, const char* key, const std::optional<QString>& value) {
  if (value && !value->isEmpty()) object[key] = value->toStdString();
}

}  // namespace

ActivityWindow ActivityWindow::fromJson(const Json& object, const QDateTime& now) {
  JsonFields::requireObject(object, "an activity window");
  ActivityWindow window;
  window.windowStart = JsonFields::dateTimeLenient(object, "windowStart", now);
  window.windowEnd = JsonFields::dateTimeLenient(object, "windowEnd", now);
  window.activeApp = JsonFields::optionalString(object, "activeApp");
  window.activeWindowTitle = JsonFields::optionalString(object, "activeWindowTitle");
  window.activeUrl = JsonFields::optionalString(object, "activeUrl");
  window.keyboardStrokes = JsonFields::integer(object, "keyboardStrokes", 0);
  window.mouseClicks = JsonFields::integer(object, "mouseClicks", 0);
  window.mouseScrolls = JsonFields::integer(object, "mouseScrolls", 0);
  window.mouseMovements = JsonFields::integer(object, "mouseMovements", 0);
  window.activityPercent = JsonFields::integer(object, "activityPercent", 0);
  return window;
}

Json ActivityWindow::toJson() const {
  Json object = Json::object();
  object["windowStart"] = DateTimeForms::utc(windowStart).toStdString();
  object["windowEnd"] = DateTimeForms::utc(windowEnd).toStdString();
  putWhenPresent(object, "activeApp", activeApp);
  putWhenPresent(object, "activeWindowTitle", activeWindowTitle);
  putWhenPresent(object, "activeUrl", activeUrl);
  object["keyboardStrokes"] = keyboardStrokes;
  object["mouseClicks"] = mouseClicks;
  object["mouseScrolls"] = mouseScrolls;
  object["mouseMovements"] = mouseMovements;
  object["activityPercent"] = activityPercent;
  return object;
}

}  // namespace vantrel
