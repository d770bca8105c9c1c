#pragma once

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace vantrel {

// A running timer; destroying the handle stops it, so an owner that dies takes its timer along.
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
};

// Every wait and periodic timer of the app goes through this service so that tests can replace
// real time with virtual time.
class Timers {
 public:
  using Duration = std::chrono::milliseconds;

  virtual ~Timers() = default;

  // Calls onFire once after `delay` (repeat = false) or every `delay` (repeat = true) until the
  // handle is destroyed.
  [[nodiscard]] virtual std::unique_ptr<TimerHandle> start(Duration delay, bool repeat,
                                                           std::function<void()> onFire) = 0;

  [[nodiscard]] std::unique_ptr<TimerHandle> singleShot(Duration delay, std::function<void()> onFire) {
    return start(delay, false, std::move(onFire));
  }
  [[nodiscard]] std::unique_ptr<TimerHandle> periodic(Duration interval, std::function<void()> onFire) {
    return start(interval, true, std::move(onFire));
  }

  // An awaitable pause: `co_await timers.sleep(600ms);`
  auto sleep(Duration delay) {
    struct Awaiter {
      Timers& timers;
      Duration delay;
      std::unique_ptr<TimerHandle> handle;

      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<> waiting) {
        handle = timers.singleShot(delay, [waiting] { waiting.resume(); });
      }
      void await_resume() noexcept { handle.reset(); }
    };
    return Awaiter{*this, delay, nullptr};
  }
};

// Timers on the Qt event loop of the calling thread.
class QtTimers final : public Timers {
 public:
  std::unique_ptr<TimerHandle> start(Duration delay, bool repeat, std::function<void()> onFire) override;
};

}  // namespace vantrel
