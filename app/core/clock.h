#pragma once

#include <QDateTime>

namespace vantrel {

// The one way the app reads the time, so tests can run on virtual time.
class Clock {
 public:
  virtual ~Clock() = default;

  // The current instant as local wall-clock time.
  virtual QDateTime now() const = 0;

  QDateTime nowUtc() const { return now().toUTC(); }
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
};

}  // namespace vantrel
