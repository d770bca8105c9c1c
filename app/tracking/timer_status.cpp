#include "timer_status.h"

namespace vantrel {

QString timerStatusText(TimerStatus status) {
  switch (status) {
    case TimerStatus::idle:
      return QStringLiteral("TimerStatus.idle");
    case TimerStatus::active:
      return QStringLiteral("TimerStatus.active");
    case TimerStatus::paused:
      return QStringLiteral("TimerStatus.paused");
    case TimerStatus::completed:
      return QStringLiteral("TimerStatus.completed");
  }
  return {};
}

}  // namespace vantrel
