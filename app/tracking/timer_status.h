#pragma once

#include <QString>

namespace vantrel {

// The tracking controller's state. The order is the stored and logged order: idle 0 … completed 3.
enum class TimerStatus { idle, active, paused, completed };

// "TimerStatus.paused"
QString timerStatusText(TimerStatus status);

}  // namespace vantrel
