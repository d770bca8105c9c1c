#pragma once

#include "user_profile.h"

#include <optional>

namespace vantrel {

class AuthProvider;
class UserProvider;

// Who the account card shows: the profile once one was fetched; right after a sign-in, before any was (that happens
// at the next start), the user the sign-in's approval named, with the name, e-mail and role it gave. None when
// neither holds one.
std::optional<UserProfile> profileShown(const AuthProvider& auth, const UserProvider& user);

}  // namespace vantrel
