#pragma once

#include "core/outcome.h"

#include <QString>

#include <optional>

namespace vantrel {

// The service refuses a start while a time log of the user is still open (a session quit without ending, a replay
// cut short), saying so in its message: "You already have an active timer (time log <id>)". What such a refusal
// names: the open time log's id in lower case, "unknown" when its message names none, or nothing when the failure
// is another one (the service's message holds no "already have" and "timer", or the service never answered).
std::optional<QString> unendedTimeLogOf(const StepFailure& failure);

}  // namespace vantrel
