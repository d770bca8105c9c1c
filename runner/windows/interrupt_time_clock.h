#pragma once

#include "core/clock.h"

namespace vantrel {

// The system clock with Windows' reading of the time asleep, from the interrupt time, which counts sleep, and its
// unbiased form, which does not.
class InterruptTimeClock final : public Clock {
 public:
  QDateTime now() const override { return m_system.now(); }
  std::chrono::milliseconds steadyNow() const override { return m_system.steadyNow(); }
  std::chrono::milliseconds sleptNow() const override;

 private:
  SystemClock m_system;
};

}  // namespace vantrel
