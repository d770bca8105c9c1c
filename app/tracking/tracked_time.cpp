#include "tracked_time.h"

#include "core/clock.h"

#include <algorithm>

namespace vantrel {

void TrackedTime::resumeFrom(Duration tracked) {
  m_tracked = tracked;
  m_stretchStartedAt = m_clock.steadyNow();
}

void TrackedTime::pauseLeavingOut(Duration leftOut) {
  m_tracked = std::max(m_tracked, elapsed() - leftOut);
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
