#include "interrupt_time_clock.h"

#include <windows.h>

namespace vantrel {

// The time asleep is the part of the steady reading spent asleep only when the two come from one count. Windows does
// not promise that the performance counter (the standard and Qt steady clocks) goes on through sleep; the tick count
// does, and it moves with the same clock interrupt as the unbiased interrupt time, to within a tick (some 16 ms).
std::chrono::milliseconds InterruptTimeClock::steadyNow() const {
  return std::chrono::milliseconds(static_cast<long long>(GetTickCount64()));
}

std::chrono::milliseconds InterruptTimeClock::sleptNow() const {
  // The unbiased reading (100 ns units) is the same interrupt time less the time asleep.
  ULONGLONG awake = 0;
  QueryUnbiasedInterruptTime(&awake);
  return steadyNow() - std::chrono::milliseconds(static_cast<long long>(awake / 10000));
}

}  // namespace vantrel
