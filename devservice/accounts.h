#pragma once

#include "json.h"

#include <mutex>
#include <optional>
#include <string>

namespace vantrel::devservice {

struct ProjectRef {
  std::string id;
  std::string name;
};

// The organisation's side of the account: the user's profile document and the projects assigned to them. Tests
// change both through the control API, including to values of the wrong type, so neither is validated here.
class Accounts {
 public:
  Accounts();

  std::string userId() const;
  Json organisation() const;
  Json profile() const;
  // The "user" object of an approved sign-in: the string-valued identity fields of the profile.
  Json signInUser() const;
  void setProfileFields(const Json& fields);

  Json projects() const;
  void setProjects(Json projects);
  std::optional<ProjectRef> findProject(const std::string& id) const;

  void reset();
  // The profile and projects as the state file keeps them; restore() throws a StateError for a bad document.
  Json snapshot() const;
  void restore(const Json& state);

 private:
  mutable std::mutex m_mutex;
  Json m_profile;
  Json m_projects;
};

}  // namespace vantrel::devservice
