#pragma once

#include "core/state_holder.h"

namespace vantrel {

// The tracking controller: the running session's state as the screens and the tray observe it.
class TrackerProvider : public StateHolder {
  Q_OBJECT

 public:
  using StateHolder::StateHolder;
};

}  // namespace vantrel
