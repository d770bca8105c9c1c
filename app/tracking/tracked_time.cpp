#include "tracked_time.h"

#include "core/clock.h"

namespace vantrel {

void TrackedTime::resumeFrom(Duration tracked) {
  m_tracked = tracked;
  m_stretchStartedAt = m_clock.steadyNow();
}

void TrackedTime::pause() {
  m_tracked = elapsed();
  m_stretchStartedAt.reset();
}

TrackedTime::Duration TrackedTime::reset() {
  const Duration tracked = elapsed();
  m_tracked = Duration(0);
  m_stretchStartedAt.reset();
  return tracked;
}

TrackedTime::Duration TrackedTime::elapsed() const {
  return m_stretchStartedAt ? m_tracked + (m_clock.steadyNow() - *m_stretchStartedAt) : m_tracked;
}

}  // namespace vantrel
