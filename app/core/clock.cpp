#include "clock.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <time.h>
#endif

namespace vantrel {

std::chrono::milliseconds SystemClock::steadyNow() const {
#if defined(Q_OS_LINUX)
  // The monotonic clock stops while the machine sleeps; the boot-time clock goes on, like the wall clock would.
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) +
         std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
#else
  // Windows' steady clock (the performance counter) counts sleep already.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
#endif
}

}  // namespace vantrel
