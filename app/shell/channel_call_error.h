#pragma once

#include "channels/channel_error.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace vantrel {

// Why an awaited channel call gave no value. The three reasons call for different handling: an error is the
// native side's answer (its code says what went wrong), "not implemented" means this platform has no such
// feature, and a time-out means the native side did not answer in time (it may still be working).
class ChannelCallError : public std::runtime_error {
 public:
  enum class Reason { Error, NotImplemented, TimedOut };

  static ChannelCallError error(std::string channel, std::string method, channels::ChannelError error);
  static ChannelCallError notImplemented(std::string channel, std::string method);
  static ChannelCallError timedOut(std::string channel, std::string method, std::chrono::milliseconds after);

  Reason reason() const { return m_reason; }
  const std::string& channel() const { return m_channel; }
  const std::string& method() const { return m_method; }
  // The native side's error for Reason::Error; empty for the other reasons.
  const channels::ChannelError& channelError() const { return m_error; }

 private:
  ChannelCallError(Reason reason, std::string channel, std::string method, channels::ChannelError error,
                   const std::string& outcome);

  Reason m_reason;
  std::string m_channel;
  std::string m_method;
  channels::ChannelError m_error;
};

}  // namespace vantrel
