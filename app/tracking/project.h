#pragma once

#include "api/api_response.h"
#include "core/json_fields.h"

#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// One project the organisation assigned to the user. Every member may be missing.
struct Project {
  // Sent as "projectId" when a session starts.
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> description;
  // As the service reports it; not interpreted.
  std::optional<QString> status;
  // The service's figures for today and this week.
  std::optional<double> todayHours;
  std::optional<QString> todayHoursFormatted;
  std::optional<double> weekHours;
  std::optional<QString> weekHoursFormatted;
  std::optional<double> productivityPercent;

  // Throws JsonReadError when `object` is not an object or a member has the wrong type.
  static Project fromJson(const Json& object);
  // All nine keys in the service's order, none as null.
  Json toJson() const;

  bool operator==(const Project&) const = default;
};

// The "data" of the projects answer.
struct ProjectList {
  QList<Project> projects;

  // A missing "projects" gives an empty list; every element must be an object.
  static ProjectList fromJson(const Json& object);
  bool operator==(const ProjectList&) const = default;
};

// The projects answer: {"success", "data": {"projects": [...]}, "timestamp"}.
using ProjectListEnvelope = DataEnvelope<ProjectList>;

// The JSON array of projects and back, as the project cache keeps them.
Json projectsToJson(const QList<Project>& projects);
// Throws JsonReadError when the value is not an array of project objects.
QList<Project> projectsFromJson(const Json& array);

}  // namespace vantrel
