#include "channel_call_error.h"

namespace vantrel {

ChannelCallError::ChannelCallError(Reason reason, std::string channel, std::string method, channels::ChannelError error,
                                   const std::string& outcome)
    : std::runtime_error(channel + " " + method + ": " + outcome),
      m_reason(reason),
      m_channel(std::move(channel)),
      m_method(std::move(method)),
      m_error(std::move(error)) {}

ChannelCallError ChannelCallError::error(std::string channel, std::string method, channels::ChannelError error) {
  const std::string outcome = "error " + error.describe();
  return ChannelCallError(Reason::Error, std::move(channel), std::move(method), std::move(error), outcome);
}

ChannelCallError ChannelCallError::notImplemented(std::string channel, std::string method) {
  return ChannelCallError(Reason::NotImplemented, std::move(channel), std::move(method), {}, "not implemented");
}

ChannelCallError ChannelCallError::timedOut(std::string channel, std::string method, std::chrono::milliseconds after) {
  return ChannelCallError(Reason::TimedOut, std::move(channel), std::move(method), {},
                          "no answer within " + std::to_string(after.count()) + " ms");
}

}  // namespace vantrel
