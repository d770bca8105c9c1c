#pragma once

#include "state_holder.h"

namespace vantrel {

class UserService;

// The signed-in user's profile as the screens observe it.
class UserProvider : public StateHolder {
  Q_OBJECT

 public:
  explicit UserProvider(UserService& userService, QObject* parent = nullptr)
      : StateHolder(parent), m_userService(userService) {}

 private:
  UserService& m_userService;
};

}  // namespace vantrel
