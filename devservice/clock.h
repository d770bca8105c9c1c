#pragma once

#include <atomic>
#include <chrono>

namespace vantrel::devservice {

using TimePoint = std::chrono::system_clock::time_point;

// The service's idea of now: the system clock plus an offset. Tests move the offset forward to reach a deadline (a
// sign-in's lifetime, a token's expiry) at once instead of waiting for it.
class Clock {
 public:
  TimePoint now() const { return std::chrono::system_clock::now() + std::chrono::seconds(m_offsetSeconds.load()); }
  void advance(std::chrono::seconds by) { m_offsetSeconds += by.count(); }
  void reset() { m_offsetSeconds = 0; }
  std::chrono::seconds offset() const { return std::chrono::seconds(m_offsetSeconds.load()); }
  void setOffset(std::chrono::seconds offset) { m_offsetSeconds = offset.count(); }

 private:
  std::atomic<long long> m_offsetSeconds{0};
};

}  // namespace vantrel::devservice
