#include "project.h"

#include <cmath>

namespace vantrel {
namespace {

// The figures arrive as JSON integers or fractions but are kept as doubles, and a double would be written back
// as "3.0". A whole value that a double holds exactly goes back out as an integer, so that the cache keeps the
// service's text; everything else (fractions, huge or negative-zero values) stays a double.
Json number(const std::optional<double>& value) {
  if (!value) return Json();
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  const double whole = std::trunc(*value);
  if (whole == *value && std::fabs(whole) <= kExactIntegers && !(whole == 0.0 && std::signbit(whole))) {
    return Json(static_cast<qint64>(whole));
  }
  return Json(*value);
}

QList<Project> projectsIn(const Json& array) {
  QList<Project> projects;
  projects.reserve(qsizetype(array.size()));
  for (const Json& element : array) {
    JsonFields::requireObject(element, "a project");
    projects.append(Project::fromJson(element));
  }
  return projects;
}

}  // namespace

Project Project::fromJson(const Json& object) {
  JsonFields::requireObject(object, "a project");
  Project project;
  project.id = JsonFields::optionalString(object, "id");
  project.name = JsonFields::optionalString(object, "name");
  project.description = JsonFields::optionalString(object, "description");
  project.status = JsonFields::optionalString(object, "status");
  project.todayHours = JsonFields::optionalNumber(object, "todayHours");
  project.todayHoursFormatted = JsonFields::optionalString(object, "todayHoursFormatted");
  project.weekHours = JsonFields::optionalNumber(object, "weekHours");
  project.weekHoursFormatted = JsonFields::optionalString(object, "weekHoursFormatted");
  project.productivityPercent = JsonFields::optionalNumber(object, "productivityPercent");
  return project;
}

Json Project::toJson() const {
  Json object = Json::object();
  object["id"] = JsonFields::textOrNull(id);
  object["name"] = JsonFields::textOrNull(name);
  object["description"] = JsonFields::textOrNull(description);
  object["status"] = JsonFields::textOrNull(status);
  object["todayHours"] = number(todayHours);
  object["todayHoursFormatted"] = JsonFields::textOrNull(todayHoursFormatted);
  object["weekHours"] = number(weekHours);
  object["weekHoursFormatted"] = JsonFields::textOrNull(weekHoursFormatted);
  object["productivityPercent"] = number(productivityPercent);
  return object;
}

ProjectList ProjectList::fromJson(const Json& object) {
  JsonFields::requireObject(object, "\"data\"");
  ProjectList list;
  if (const Json* projects = JsonFields::optionalArray(object, "projects")) list.projects = projectsIn(*projects);
  return list;
}

Json projectsToJson(const QList<Project>& projects) {
  Json array = Json::array();
  for (const Project& project : projects) array.push_back(project.toJson());
  return array;
}

QList<Project> projectsFromJson(const Json& array) {
  if (!array.is_array()) throw JsonReadError(std::string("the projects must be an array, got ") + array.type_name());
  return projectsIn(array);
}

}  // namespace vantrel
