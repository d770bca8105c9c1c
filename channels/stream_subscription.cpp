#include "channels/stream_subscription.h"

#include <utility>

namespace vantrel::channels {

StreamSubscription::StreamSubscription(Messenger& messenger, std::string channel, std::uint64_t listener)
    : m_messenger(messenger), m_channel(std::move(channel)), m_listener(listener) {}

StreamSubscription::StreamSubscription(StreamSubscription&& other) noexcept
    : m_messenger(other.m_messenger),
      m_channel(std::move(other.m_channel)),
      m_listener(std::exchange(other.m_listener, 0)) {}

StreamSubscription& StreamSubscription::operator=(StreamSubscription&& other) noexcept {
  if (this != &other) {
    cancel();
    m_messenger = other.m_messenger;
    m_channel = std::move(other.m_channel);
    m_listener = std::exchange(other.m_listener, 0);
  }
  return *this;
}

bool StreamSubscription::isActive() const {
  Messenger* messenger = m_messenger.get();
  return m_listener != 0 && messenger && messenger->hasEventListener(m_channel, m_listener);
}

void StreamSubscription::cancel() {
  const std::uint64_t listener = std::exchange(m_listener, 0);
  Messenger* messenger = m_messenger.get();
  if (listener == 0 || !messenger || !messenger->hasEventListener(m_channel, listener)) return;
  messenger->removeEventListener(m_channel, listener);
  messenger->invoke(m_channel, MethodCall{"cancel", {}}, nullptr);
}

}  // namespace vantrel::channels
