#include "profile_shown.h"

#include "auth_provider.h"
#include "user_provider.h"

namespace vantrel {

std::optional<UserProfile> profileShown(const AuthProvider& auth, const UserProvider& user) {
  if (std::optional<UserProfile> profile = user.profile()) return profile;
  const std::optional<AuthUser> approved = auth.user();
  if (!approved) return std::nullopt;
  UserProfile shown;
  shown.firstName = approved->firstName;
  shown.lastName = approved->lastName;
  shown.email = approved->email;
  shown.role = approved->role;
  return shown;
}

}  // namespace vantrel
