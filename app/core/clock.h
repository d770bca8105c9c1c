#pragma once

#include <QDateTime>

#include <chrono>

namespace vantrel {

// The one way the app reads the time, so tests can run on virtual time.
class Clock {
 public:
  virtual ~Clock() = default;

  // The current instant as local wall-clock time.
  virtual QDateTime now() const = 0;

  QDateTime nowUtc() const { return now().toUTC(); }

  // A reading that moves on with real time only, whatever the wall clock does: the user or the network may set
  // the wall clock back or forward an hour in the middle of a session, and tracked time must not follow it.
  virtual std::chrono::milliseconds steadyNow() const = 0;

  // How long the machine has slept (suspended, hibernated) since it booted. The steady reading counts that time
  // too; a rise of this one across two readings tells a sleep no one could delay from a busy minute.
  virtual std::chrono::milliseconds sleptNow() const = 0;
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  // Counts the time the machine slept too, as the service's time log does.
  std::chrono::milliseconds steadyNow() const override;
  std::chrono::milliseconds sleptNow() const override;
};

}  // namespace vantrel
