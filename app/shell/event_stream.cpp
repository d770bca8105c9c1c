#include "event_stream.h"

#include "channels/method_response.h"

namespace vantrel {

EventStream::EventStream(QObject* parent) : QObject(parent) {}

EventStream::~EventStream() {
  cancel();
}

void EventStream::listen(const channels::EventChannel& channel, channels::ChannelValue arguments) {
  cancel();
  auto listening = std::make_shared<Listening>();
  m_listening = listening;
  const std::weak_ptr<Listening> current = listening;
  listening.reset();

  // The native side may send events or answer while channel.listen() is still running, and a slot may then
  // cancel, listen again or delete this object. The callbacks therefore check that this listen is still the
  // current one (which also means this object is alive) before each signal, and touch nothing after it.
  channels::StreamSubscription subscription = channel.listen(
      std::move(arguments),
      [this, current](const channels::ChannelValue& value) {
        if (!current.expired()) emit event(value);
      },
      [this, current](const channels::ChannelError& error) {
        if (!current.expired()) emit failed(error);
      },
      [this, current](channels::MethodResponse answer) {
        if (answer.isSuccess() || current.expired()) return;
        m_listening.reset();
        if (const channels::ChannelError* error = answer.error()) {
          emit refused(*error);
        } else {
          emit refused(channels::ChannelError{kNotImplementedCode, "No native side answers this stream", {}});
        }
      });

  // Cancelled, refused, replaced or destroyed while starting: the subscription is dropped here, which asks the
  // native side to stop whatever it still runs for it.
  if (current.expired()) return;
  m_subscription = std::move(subscription);
  m_listening->subscribed = true;
}

void EventStream::cancel() {
  m_listening.reset();
  m_subscription.cancel();
}

bool EventStream::isActive() const {
  return m_listening && (!m_listening->subscribed || m_subscription.isActive());
}

}  // namespace vantrel
