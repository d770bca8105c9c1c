#include "accounts.h"

#include "seed_data.h"
#include "state_file.h"

namespace vantrel::devservice {

Accounts::Accounts() {
  reset();
}

std::string Accounts::userId() const {
  return std::string(SeedData::kUserId);
}

Json Accounts::organisation() const {
  return SeedData::organisation();
}

Json Accounts::profile() const {
  std::lock_guard lock(m_mutex);
  return m_profile;
}

Json Accounts::signInUser() const {
  std::lock_guard lock(m_mutex);
  Json user = Json::object();
  for (const char* key : {"id", "firstName", "lastName", "email", "avatarUrl", "role", "organizationId"}) {
    const auto field = m_profile.find(key);
    if (field != m_profile.end() && field->is_string()) user[key] = *field;
  }
  return user;
}

void Accounts::setProfileFields(const Json& fields) {
  std::lock_guard lock(m_mutex);
  for (const auto& [key, value] : fields.items()) m_profile[key] = value;
}

Json Accounts::projects() const {
  std::lock_guard lock(m_mutex);
  return m_projects;
}

void Accounts::setProjects(Json projects) {
  std::lock_guard lock(m_mutex);
  m_projects = std::move(projects);
}

std::optional<ProjectRef> Accounts::findProject(const std::string& id) const {
  std::lock_guard lock(m_mutex);
  for (const auto& project : m_projects) {
    const auto projectId = project.find("id");
    if (projectId == project.end() || !projectId->is_string() || *projectId != id) continue;
    const auto name = project.find("name");
    return ProjectRef{id, name != project.end() && name->is_string() ? name->get<std::string>() : std::string()};
  }
  return std::nullopt;
}

Json Accounts::snapshot() const {
  std::lock_guard lock(m_mutex);
  return Json{{"profile", m_profile}, {"projects", m_projects}};
}

void Accounts::restore(const Json& state) {
  Json profile = StateFields::objectMember(state, "profile");
  Json projects = StateFields::arrayMember(state, "projects");
  for (const Json& project : projects) {
    if (!project.is_object()) throw StateError("projects holds something other than an object");
  }
  std::lock_guard lock(m_mutex);
  m_profile = std::move(profile);
  m_projects = std::move(projects);
}

void Accounts::reset() {
  std::lock_guard lock(m_mutex);
  m_profile = SeedData::profile();
  m_projects = SeedData::projects();
}

}  // namespace vantrel::devservice
