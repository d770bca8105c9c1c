#pragma once

#include "channel_error.h"
#include "channel_value.h"
#include "method_response.h"

#include <functional>
#include <memory>
#include <string>

namespace vantrel::channels {

// Receives the answer to one call, exactly once.
using ReplyHandler = std::function<void(MethodResponse)>;

// The handler's side of one call: how it answers, at once or later. Copies share the one call, so a handler
// can answer from a lambda or keep the result while work goes on elsewhere.
//
// The call is answered exactly once. The first answer through any copy reaches the caller; later answers are
// ignored (no crash, nothing delivered): isAnswered() tells a handler whether its answer still matters.
// When the last copy goes away unanswered - a handler that forgot, or the object keeping it was destroyed -
// the caller receives the error "no_reply" instead of waiting for ever.
//
// Threading: answer, and release the last copy, on the thread that runs the channels (the UI thread). Work
// finished on another thread hands its outcome back to that thread first, for example through a queued call
// that captures a copy of this result; the caller's reply runs on whichever thread answers.
class MethodResult {
 public:
  static constexpr const char* noReplyCode = "no_reply";

  // An empty handler makes a call whose answer nobody reads (a fire-and-forget call).
  explicit MethodResult(ReplyHandler onReply);
  // Copying only, no moving: a result that was "moved" from still refers to its call, so a handler can never
  // end up holding an empty one.
  MethodResult(const MethodResult&) = default;
  MethodResult& operator=(const MethodResult&) = default;

  void success(ChannelValue value = {}) const { answer(MethodResponse::success(std::move(value))); }
  void error(std::string code, std::string message = {}, ChannelValue details = {}) const;
  void error(ChannelError error) const { answer(MethodResponse::failure(std::move(error))); }
  void notImplemented() const { answer(MethodResponse::notImplemented()); }
  void answer(MethodResponse response) const;

  bool isAnswered() const;

 private:
  class Call;
  std::shared_ptr<Call> m_call;
};

}  // namespace vantrel::channels
