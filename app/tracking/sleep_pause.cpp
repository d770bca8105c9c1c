#include "sleep_pause.h"

#include "core/clock.h"
#include "core/error_reporting.h"
#include "core/logger.h"
#include "core/signal_wait.h"
#include "core/state_holder.h"
#include "core/timers.h"
#include "system_sleep.h"
#include "timer_status.h"
#include "tracker_provider.h"

#include <QPointer>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("SleepPause");

}  // namespace

SleepPause::SleepPause(SystemSleep& sleep, TrackerProvider& tracker, const Clock& clock, Timers& timers,
                       QObject* parent)
    : QObject(parent), m_sleep(sleep), m_tracker(tracker), m_clock(clock), m_timers(timers) {
  connect(&m_sleep, &SystemSleep::aboutToSleep, this, [this] { startDetached(holdSleep(), kTag); });
  connect(&m_sleep, &SystemSleep::woke, this, &SleepPause::onWoke);
  // Every second of a running session changes the tracker: the first change after a sleep finds it.
  connect(&m_tracker, &StateHolder::changed, this, &SleepPause::onTrackerChanged);
}

QCoro::Task<> SleepPause::holdSleep() {
  // A program frozen before it heard the announcement (nothing held the sleep back) hears it on waking: the sleep is
  // over already, and is found as one nobody announced.
  if (m_tracker.status() == TimerStatus::active && pauseForSleepFound()) {
    m_sleep.ready();
    co_return;
  }
  const QPointer<SleepPause> self(this);
  m_announcedAt = m_clock.sleptNow();
  // The machine is awake until it is let go: the steady reading measures the bound.
  const Duration releaseAt = m_clock.steadyNow() + kReleaseWithin;
  // A start on its way becomes a running session when its answer comes; it is paused if that is before the release.
  while (m_tracker.isStarting() && m_clock.steadyNow() < releaseAt) {
    co_await signalWithin(&m_tracker, &StateHolder::changed, m_timers, releaseAt - m_clock.steadyNow());
    if (!self) co_return;
  }
  if (m_tracker.status() == TimerStatus::active) {
    m_pausedForSleep = true;
    co_await taskWithin(m_tracker.pause(), kTag, m_timers, releaseAt - m_clock.steadyNow());
    if (!self) co_return;
  }
  m_sleep.ready();
}

void SleepPause::onWoke() {
  if (!m_announcedAt) return;
  const Duration slept = m_clock.sleptNow() - *std::exchange(m_announcedAt, std::nullopt);
  if (!m_pausedForSleep) return;
  // Slept again before the user came back: the notice tells the whole time away.
  setSlept(m_slept.value_or(Duration(0)) + slept);
}

void SleepPause::onTrackerChanged() {
  if (m_tracker.status() == TimerStatus::paused) {
    m_runningSleptReading.reset();
    return;
  }
  // Resumed or ended: the session the notice was about is paused no longer.
  m_pausedForSleep = false;
  setSlept(std::nullopt);
  if (m_tracker.status() != TimerStatus::active) {
    m_runningSleptReading.reset();
    return;
  }
  pauseForSleepFound();
}

bool SleepPause::pauseForSleepFound() {
  const Duration reading = m_clock.sleptNow();
  const std::optional<Duration> before = std::exchange(m_runningSleptReading, reading);
  if (!before || reading - *before < kLeastSleep) return false;
  // Slept while running, with nothing announced or nothing held back: the sleep is taken out of the running stretch.
  const Duration slept = reading - *before;
  log(kTag, u"the machine slept for " % QString::number(slept.count() / 1000) % u" s while a session ran: paused");
  m_pausedForSleep = true;
  startDetached(m_tracker.pause(slept), kTag);
  setSlept(slept);
  return true;
}

void SleepPause::setSlept(std::optional<Duration> slept) {
  if (slept == m_slept) return;
  m_slept = slept;
  emit changed();
}

}  // namespace vantrel
