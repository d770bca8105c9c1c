#pragma once

#include <chrono>
#include <optional>

namespace vantrel {

class Clock;

// A session's tracked time, on the steady clock: what its earlier running stretches added up to, and the stretch
// running now, if one runs. The wall clock never moves it, whatever the user or the network set it to.
class TrackedTime {
 public:
  using Duration = std::chrono::milliseconds;

  explicit TrackedTime(const Clock& clock) : m_clock(clock) {}

  // A stretch runs from now on top of `tracked`, what the session had tracked before it (zero for a new session).
  void resumeFrom(Duration tracked);
  // The running stretch joins what was tracked, without its last `leftOut` (a sleep found only once it was over;
  // zero for a pause); nothing runs on. What the stretch started from stays.
  void pauseLeavingOut(Duration leftOut);
  // Back to nothing tracked and nothing running; gives what had been tracked.
  Duration reset();
  // Up to now, pauses left out.
  Duration elapsed() const;
  bool isRunning() const { return m_stretchStartedAt.has_value(); }

 private:
  const Clock& m_clock;
  Duration m_tracked{0};
  // The steady reading when the running stretch began.
  std::optional<Duration> m_stretchStartedAt;
};

}  // namespace vantrel
