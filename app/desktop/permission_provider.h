#pragma once

#include "state_holder.h"

namespace vantrel {

// The four consents the app asks for, as the screens observe them.
class PermissionProvider : public StateHolder {
  Q_OBJECT

 public:
  using StateHolder::StateHolder;
};

}  // namespace vantrel
