#pragma once

#include "core/clock.h"

namespace vantrel {

// The system's wall clock, with the steady reading and the time asleep both taken from Windows' interrupt time: the
// tick count, which counts sleep, and the unbiased interrupt time, which does not.
class InterruptTimeClock final : public Clock {
 public:
  QDateTime now() const override { return m_system.now(); }
  std::chrono::milliseconds steadyNow() const override;
  std::chrono::milliseconds sleptNow() const override;

 private:
  SystemClock m_system;
};

}  // namespace vantrel
