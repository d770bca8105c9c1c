#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace vantrel {

class Clock;
class SystemSleep;
class Timers;
class TrackerProvider;

// Keeps the machine's sleep out of a session's tracked time. Before a sleep the desktop announces, an active session
// is paused (the live record on disk, the service told) and only then is the sleep let go: at the latest after
// kReleaseWithin, offline or not. A sleep nobody could hold back is found once it is over, by the clock's sleep
// reading having risen while the session ran, and the session is paused with the sleep left out. Either way the
// session then says how long the machine slept, until it is resumed or ended. A session the user paused, or none, is
// left as it was.
class SleepPause : public QObject {
  Q_OBJECT

 public:
  using Duration = std::chrono::milliseconds;

  // Well within logind's own bound (InhibitDelayMaxSec, 5 s by default), past which the machine sleeps anyway.
  static constexpr Duration kReleaseWithin{2500};
  // A smaller rise of the sleep reading is two clocks read a moment apart, not a sleep.
  static constexpr Duration kLeastSleep{1000};

  SleepPause(SystemSleep& sleep, TrackerProvider& tracker, const Clock& clock, Timers& timers,
             QObject* parent = nullptr);

  // How long the machine slept while the session stays paused for it; none otherwise.
  const std::optional<Duration>& slept() const { return m_slept; }

 signals:
  void changed();

 private:
  QCoro::Task<> holdSleep();
  void onWoke();
  void onTrackerChanged();
  // While a session runs: pauses it, the sleep left out, when the sleep reading rose by a sleep since the session's
  // last change. Whether it did.
  bool pauseForSleepFound();
  void setSlept(std::optional<Duration> slept);

  SystemSleep& m_sleep;
  TrackerProvider& m_tracker;
  const Clock& m_clock;
  Timers& m_timers;
  // The sleep reading when the sleep now on its way was announced.
  std::optional<Duration> m_announcedAt;
  // The session is paused for a sleep (and has stayed paused since).
  bool m_pausedForSleep = false;
  // The sleep reading at the session's last change while it ran.
  std::optional<Duration> m_runningSleptReading;
  std::optional<Duration> m_slept;
};

}  // namespace vantrel
