#include "clock.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <time.h>
#endif

namespace vantrel {
namespace {

#if defined(Q_OS_LINUX)
std::chrono::milliseconds reading(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return std::chrono::seconds(now.tv_sec) +
         std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
}
#endif

}  // namespace

std::chrono::milliseconds SystemClock::steadyNow() const {
#if defined(Q_OS_LINUX)
  // The monotonic clock stops while the machine sleeps; the boot-time clock goes on, like the wall clock would.
  return reading(CLOCK_BOOTTIME);
#else
  // The performance counter, which Windows does not promise to run through a sleep: the Windows program takes its
  // steady and sleep readings from one clock of its own instead (runner/windows).
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
#endif
}

std::chrono::milliseconds SystemClock::sleptNow() const {
#if defined(Q_OS_LINUX)
  return reading(CLOCK_BOOTTIME) - reading(CLOCK_MONOTONIC);
#else
  // No reading here: the Windows program runs on a clock of its own that has one (runner/windows).
  return std::chrono::milliseconds(0);
#endif
}

}  // namespace vantrel
