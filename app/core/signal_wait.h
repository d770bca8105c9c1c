#pragma once

#include "timers.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <coroutine>
#include <memory>

namespace vantrel {
namespace detail {

// One wait, shared by the signal's connection, the time-out and the waiting coroutine: whichever comes first settles
// it, and the other then finds it settled and does nothing.
struct SignalWait {
  bool settled = false;
  bool signalled = false;
  std::coroutine_handle<> waiting;
  std::unique_ptr<TimerHandle> timeout;
  QMetaObject::Connection connection;

  void settle(bool bySignal);
};

QCoro::Task<bool> awaitSignal(std::shared_ptr<SignalWait> wait);

}  // namespace detail

// Waits until `sender` emits `signal` or `bound` has passed on `timers`, whichever comes first; true for the signal.
// A sender that goes first leaves the bound to end the wait:
//
//   const bool over = co_await signalWithin(&outbox, &SamplingOutbox::roundEnded, timers, 10s);
template <class Sender, class Signal>
QCoro::Task<bool> signalWithin(const Sender* sender, Signal signal, Timers& timers, std::chrono::milliseconds bound) {
  auto wait = std::make_shared<detail::SignalWait>();
  // Weak: the timer and the connection live inside the wait, which must not keep itself alive through them.
  const std::weak_ptr<detail::SignalWait> weak = wait;
  wait->connection = QObject::connect(sender, signal, [weak] {
    if (const auto pending = weak.lock()) pending->settle(true);
  });
  wait->timeout = timers.singleShot(bound, [weak] {
    if (const auto pending = weak.lock()) pending->settle(false);
  });
  return detail::awaitSignal(std::move(wait));
}

// Waits until `task` is done or `bound` has passed on `timers`, whichever comes first; true when it was done. A task
// still under way at the bound goes on by itself; what it throws is logged with `tag`, and counts as not done.
//
//   const bool paused = co_await taskWithin(tracker.pause(), kTag, timers, 2500ms);
QCoro::Task<bool> taskWithin(QCoro::Task<> task, QString tag, Timers& timers, std::chrono::milliseconds bound);

}  // namespace vantrel
