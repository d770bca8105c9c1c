#pragma once

#include "core/clock.h"
#include "core/timers.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <optional>

namespace vantrel::test {

// A clock and timers on virtual time: advance() fires every due timer in order, instantly. The wall clock can
// also jump (setNow) as a user or the network may set it; timers and the steady reading go on unmoved. And the machine
// can sleep (sleepMachine): the wall clock, the steady reading and the sleep reading move on, while the timers, on the
// monotonic clock as Qt's are, wait as if no time had passed.
class VirtualTime final : public Clock, public Timers {
 public:
  explicit VirtualTime(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::LocalTime));

  QDateTime now() const override {
    return QDateTime::fromMSecsSinceEpoch(m_steadyMs + m_sleptMs + m_wallOffsetMs, m_spec);
  }
  std::chrono::milliseconds steadyNow() const override { return std::chrono::milliseconds(m_steadyMs + m_sleptMs); }
  std::chrono::milliseconds sleptNow() const override { return std::chrono::milliseconds(m_sleptMs); }
  std::unique_ptr<TimerHandle> start(Duration delay, bool repeat, std::function<void()> onFire) override;

  // Moves time forward, firing each timer that falls due, at its due time, in order.
  void advance(Duration by);
  // Sets the wall clock without time passing.
  void setNow(const QDateTime& now);
  // The machine sleeps for `duration`, no timer firing (Timers::sleep is an awaitable wait, not this).
  void sleepMachine(Duration duration) { m_sleptMs += duration.count(); }
  // Running timers that fire within `window` from now.
  int pendingTimersWithin(Duration window) const;
  // How long until the earliest running timer fires; none when no timer runs. Lets a test wait until
  // the code under test has set the timer it expects before moving time on.
  std::optional<Duration> nextDue() const;

  // The app's requests still waiting for their answer. It relies on each request holding a 10-s time-out on these
  // timers while the app's own timers that run meanwhile fall due within 2 s (the ticker's second) or past 10 s: a
  // timer due from 2 to 10 s ahead is a request's time-out.
  int requestsInFlight() const;
  // Waits, up to `timeoutMs` of real time, until no request is in flight; whether none is. A test calls it before a
  // jump of time: one past a request that merely had no moment to be answered would time it out and send it again.
  bool waitUntilAnswered(int timeoutMs = 10000) const;

 private:
  struct Entry;
  class Handle;
  friend class Handle;

  Qt::TimeSpec m_spec;
  // The monotonic reading: time awake, which the timers run on.
  qint64 m_steadyMs = 0;
  qint64 m_sleptMs = 0;
  qint64 m_wallOffsetMs;
  quint64 m_nextId = 0;
  // Keyed by (steady due time, creation order) so equal deadlines fire in the order they were set.
  std::map<std::pair<qint64, quint64>, std::shared_ptr<Entry>> m_timers;
};

}  // namespace vantrel::test
