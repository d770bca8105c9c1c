#include "channels/method_result.h"

namespace vantrel::channels {

class MethodResult::Call {
 public:
  explicit Call(ReplyHandler onReply) : m_onReply(std::move(onReply)) {}
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  ~Call() {
    if (m_answered) return;
    try {
      deliver(
          MethodResponse::failure({MethodResult::noReplyCode, "The handler released the call without answering", {}}));
    } catch (...) {
      // A reply that throws while a destructor runs would end the process; the caller has had its answer.
    }
  }

  bool answered() const { return m_answered; }

  void deliver(MethodResponse response) {
    if (m_answered) return;
    m_answered = true;
    // The reply may start new calls or release the object that holds this result, so nothing of this call
    // may be touched once it runs; the handler is moved out so that what it captured goes with it.
    ReplyHandler onReply = std::move(m_onReply);
    m_onReply = nullptr;
    if (onReply) onReply(std::move(response));
  }

 private:
  ReplyHandler m_onReply;
  bool m_answered = false;
};

MethodResult::MethodResult(ReplyHandler onReply) : m_call(std::make_shared<Call>(std::move(onReply))) {}

void MethodResult::error(std::string code, std::string message, ChannelValue details) const {
  answer(MethodResponse::failure({std::move(code), std::move(message), std::move(details)}));
}

void MethodResult::answer(MethodResponse response) const {
  // Keeps the call alive through the reply even if that reply destroys this very result object.
  std::shared_ptr<Call> call = m_call;
  call->deliver(std::move(response));
}

bool MethodResult::isAnswered() const {
  return m_call->answered();
}

}  // namespace vantrel::channels
