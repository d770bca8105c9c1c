#include "channel_call.h"

#include "channels/method_response.h"

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace vantrel {
namespace {

// One call's outcome, shared by the answer, the time-out and the waiting coroutine. Whichever of the answer and
// the time-out comes first settles it; the other then finds it settled and does nothing, so a late answer
// neither resumes the coroutine a second time nor touches it once it has moved on.
struct PendingCall {
  std::optional<channels::MethodResponse> response;
  bool timedOut = false;
  std::coroutine_handle<> waiting;
  std::unique_ptr<TimerHandle> timeout;

  bool settled() const { return response || timedOut; }

  // Called through a shared pointer that the caller holds, so this object outlives the resumed coroutine even
  // when the coroutine drops its own reference.
  void wake() {
    if (auto coroutine = std::exchange(waiting, {})) coroutine.resume();
  }
};

// Holds a plain pointer: the coroutine's own parameter keeps the call alive, and g++ 12 mishandles the
// destruction of awaiters with owning members built inside a co_await expression.
struct Answer {
  PendingCall* call;

  // An answer given before the call returned is already here: no suspension, so nothing is left to resume.
  bool await_ready() const noexcept { return call->settled(); }
  void await_suspend(std::coroutine_handle<> coroutine) noexcept { call->waiting = coroutine; }
  void await_resume() noexcept {}
};

QCoro::Task<channels::ChannelValue> awaitAnswer(std::shared_ptr<PendingCall> call, std::string channel,
                                                std::string method, std::chrono::milliseconds timeout) {
  Answer answer{call.get()};
  co_await answer;
  // Stops the timer after an answer; after the time-out this runs inside the timer's own callback, which every
  // Timers implementation allows (Timers::sleep does the same).
  call->timeout.reset();
  if (call->timedOut) throw ChannelCallError::timedOut(std::move(channel), std::move(method), timeout);
  channels::MethodResponse response = std::move(*call->response);
  if (const channels::ChannelError* error = response.error()) {
    throw ChannelCallError::error(std::move(channel), std::move(method), *error);
  }
  if (response.isNotImplemented()) throw ChannelCallError::notImplemented(std::move(channel), std::move(method));
  co_return response.value();
}

}  // namespace

// Not a coroutine itself: the channel is a reference, used only here, before anything waits.
QCoro::Task<channels::ChannelValue> invokeChannelMethod(const channels::MethodChannel& channel, std::string method,
                                                        channels::ChannelValue arguments, Timers& timers,
                                                        std::chrono::milliseconds timeout) {
  auto call = std::make_shared<PendingCall>();
  // Weak: the timer lives inside the call, and a native side that keeps the call unanswered for ever must not
  // keep a cycle alive with it.
  call->timeout = timers.singleShot(timeout, [weak = std::weak_ptr<PendingCall>(call)] {
    const std::shared_ptr<PendingCall> pending = weak.lock();
    if (!pending || pending->settled()) return;
    pending->timedOut = true;
    pending->wake();
  });
  channel.invokeMethod(method, std::move(arguments), [call](channels::MethodResponse response) {
    if (call->settled()) return;
    call->response = std::move(response);
    call->wake();
  });
  return awaitAnswer(std::move(call), channel.name(), std::move(method), timeout);
}

}  // namespace vantrel
