#include "channels/event_sink.h"

namespace vantrel::channels {

EventSink::EventSink(Messenger::Link messenger, std::string channel, std::shared_ptr<const bool> open)
    : m_messenger(messenger), m_channel(std::move(channel)), m_open(std::move(open)) {}

// The listener may cancel from inside its callback, which lets the native side destroy this sink while the
// send is still under way: nothing of the sink is read after the messenger returns.
void EventSink::success(const ChannelValue& event) const {
  if (!*m_open) return;
  if (Messenger* messenger = m_messenger.get()) messenger->sendEvent(m_channel, event);
}

void EventSink::error(std::string code, std::string message, ChannelValue details) const {
  if (!*m_open) return;
  if (Messenger* messenger = m_messenger.get()) {
    messenger->sendErrorEvent(m_channel, ChannelError{std::move(code), std::move(message), std::move(details)});
  }
}

}  // namespace vantrel::channels
