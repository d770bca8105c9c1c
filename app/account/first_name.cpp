#include "first_name.h"

#include "auth_provider.h"
#include "user_provider.h"

namespace vantrel {

std::optional<QString> firstNameOf(const AuthProvider& auth, const UserProvider& user) {
  if (const std::optional<AuthUser> approved = auth.user(); approved && !approved->firstName.value_or("").isEmpty())
    return approved->firstName;
  if (const std::optional<UserProfile> profile = user.profile()) return profile->firstName;
  return std::nullopt;
}

}  // namespace vantrel
