#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>

namespace vantrel {

// Lets coroutines take turns: each waits until every one that asked before it has finished.
//
//   const auto turn = co_await m_inOrder.turn();   // held until `turn` goes out of scope
//   co_await send(...);
//
// For requests whose order matters to the peer: two requests sent at once over separate connections may arrive
// in either order.
class OneAtATime {
 public:
  class Turn {
   public:
    explicit Turn(OneAtATime* owner) : m_owner(owner) {}
    Turn(Turn&& other) noexcept : m_owner(other.m_owner) { other.m_owner = nullptr; }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (m_owner) m_owner->handOver();
    }

   private:
    OneAtATime* m_owner;
  };

  auto turn() {
    struct Awaiter {
      OneAtATime& owner;
      bool await_ready() {
        if (owner.m_taken) return false;
        owner.m_taken = true;
        return true;
      }
      void await_suspend(std::coroutine_handle<> waiting) { owner.m_waiting.push_back(waiting); }
      Turn await_resume() { return Turn(&owner); }
    };
    return Awaiter{*this};
  }

 private:
  // The turn passes straight to the next in line, so one that asks meanwhile cannot jump the queue. The next one
  // goes on from the event loop, not from inside the finishing one's frame (which may be unwinding an exception).
  void handOver() {
    if (m_waiting.empty()) {
      m_taken = false;
      return;
    }
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
  }

  bool m_taken = false;
  std::deque<std::coroutine_handle<>> m_waiting;
};

}  // namespace vantrel
