#include "signal_wait.h"

#include "error_reporting.h"

namespace vantrel::detail {
namespace {

// Holds a plain pointer: the coroutine's own parameter keeps the wait alive (g++ 12 mishandles awaiters with owning
// members built inside a co_await expression).
struct Settled {
  SignalWait* wait;

  bool await_ready() const noexcept { return wait->settled; }
  void await_suspend(std::coroutine_handle<> coroutine) noexcept { wait->waiting = coroutine; }
  void await_resume() noexcept {}
};

}  // namespace

void SignalWait::settle(bool bySignal) {
  if (settled) return;
  settled = true;
  signalled = bySignal;
  QObject::disconnect(connection);
  if (auto coroutine = std::exchange(waiting, {})) coroutine.resume();
}

QCoro::Task<bool> awaitSignal(std::shared_ptr<SignalWait> wait) {
  Settled settled{wait.get()};
  co_await settled;
  // After the time-out this runs inside the timer's own callback, which every Timers implementation allows
  // (Timers::sleep does the same).
  wait->timeout.reset();
  co_return wait->signalled;
}

}  // namespace vantrel::detail

namespace vantrel {
namespace {

QCoro::Task<> settleWhenDone(QCoro::Task<> task, std::weak_ptr<detail::SignalWait> wait) {
  co_await std::move(task);
  if (const auto pending = wait.lock()) pending->settle(true);
}

}  // namespace

QCoro::Task<bool> taskWithin(QCoro::Task<> task, QString tag, Timers& timers, std::chrono::milliseconds bound) {
  auto wait = std::make_shared<detail::SignalWait>();
  const std::weak_ptr<detail::SignalWait> weak = wait;
  wait->timeout = timers.singleShot(bound, [weak] {
    if (const auto pending = weak.lock()) pending->settle(false);
  });
  startDetached(settleWhenDone(std::move(task), weak), std::move(tag));
  return detail::awaitSignal(std::move(wait));
}

}  // namespace vantrel
