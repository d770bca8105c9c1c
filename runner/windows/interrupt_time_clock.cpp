#include "interrupt_time_clock.h"

#include <windows.h>

namespace vantrel {

std::chrono::milliseconds InterruptTimeClock::sleptNow() const {
  // Both read the interrupt time: the tick count with the time asleep, the unbiased reading (100 ns units) without.
  ULONGLONG awake = 0;
  QueryUnbiasedInterruptTime(&awake);
  return std::chrono::milliseconds(static_cast<long long>(GetTickCount64()) - static_cast<long long>(awake / 10000));
}

}  // namespace vantrel
