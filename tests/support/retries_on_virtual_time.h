#pragma once

#include "virtual_time.h"

#include <QTimer>

#include <chrono>

namespace vantrel::test {

// The client retries a request that got no answer after a second or so on its timers: while this lives, the test's
// virtual time moves on to each such retry as it comes due, in real time as the failures come. A request's own
// time-out (10 s) is left alone, so a request on its way is never cut short.
class RetriesOnVirtualTime {
 public:
  explicit RetriesOnVirtualTime(VirtualTime& time) {
    QObject::connect(&m_pump, &QTimer::timeout, [&time] {
      using namespace std::chrono_literals;
      if (const auto due = time.nextDue(); due && *due <= 1500ms) time.advance(*due);
    });
    m_pump.start(20);
  }

 private:
  QTimer m_pump;
};

}  // namespace vantrel::test
