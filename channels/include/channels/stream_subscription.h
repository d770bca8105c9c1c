#pragma once

#include "messenger.h"

#include <cstdint>
#include <string>

namespace vantrel::channels {

// The app's hold on one event stream, from EventChannel::listen. While active, the stream's events and error
// events reach the callbacks given to listen. It stops being active when cancelled, when the listen is
// refused (an error, or no handler), or when a newer listen on the same channel name takes the stream over;
// only cancelling an active subscription asks the native side to stop. Destroying it cancels it.
// A default-constructed subscription is inactive. Move-only.
class StreamSubscription {
 public:
  StreamSubscription() = default;
  ~StreamSubscription() { cancel(); }
  StreamSubscription(StreamSubscription&& other) noexcept;
  StreamSubscription& operator=(StreamSubscription&& other) noexcept;
  StreamSubscription(const StreamSubscription&) = delete;
  StreamSubscription& operator=(const StreamSubscription&) = delete;

  bool isActive() const;
  // Stops the events at once and sends "cancel" to the native side when still active; otherwise does
  // nothing. The native side's answer to the cancel is not reported.
  void cancel();

 private:
  friend class EventChannel;
  StreamSubscription(Messenger& messenger, std::string channel, std::uint64_t listener);

  Messenger::Link m_messenger;
  std::string m_channel;
  std::uint64_t m_listener = 0;
};

}  // namespace vantrel::channels
