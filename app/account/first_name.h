#pragma once

#include <QString>

#include <optional>

namespace vantrel {

class AuthProvider;
class UserProvider;

// The user's first name as the service gave it: the sign-in's approval names the user right after a sign-in, before
// any profile was fetched; after a restart only the profile does. The approval's name counts when it is not empty;
// the profile's as it arrived (an empty one is the user's). None when neither holds one.
std::optional<QString> firstNameOf(const AuthProvider& auth, const UserProvider& user);

}  // namespace vantrel
