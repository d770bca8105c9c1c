#include "channels/event_channel.h"

#include "channels/event_sink.h"

namespace vantrel::channels {

// One handler's streams. `open` is the flag shared with the current sink; it is cleared (and the pointer
// dropped) when that stream ends, which silences the sink wherever the native side keeps it.
struct EventChannel::Stream {
  StreamHandler handler;
  std::shared_ptr<bool> open;

  void close() {
    if (open) *open = false;
    open.reset();
  }
};

namespace {

void answer(const MethodResult& result, const std::optional<ChannelError>& refusal) {
  if (refusal) {
    result.error(*refusal);
  } else {
    result.success();
  }
}

}  // namespace

EventChannel::EventChannel(Messenger& messenger, std::string name) : m_messenger(messenger), m_name(std::move(name)) {}

EventChannel::~EventChannel() {
  setStreamHandler({});
}

void EventChannel::silenceStream() {
  if (m_stream) m_stream->close();
  m_stream.reset();
}

void EventChannel::setStreamHandler(StreamHandler handler) {
  silenceStream();
  Messenger* messenger = m_messenger.get();
  if (!messenger) return;
  if (!handler.onListen) {
    messenger->removeMethodHandler(m_name, m_registration);
    m_registration = 0;
    return;
  }
  m_stream = std::make_shared<Stream>(Stream{std::move(handler), nullptr});
  // The lambda holds the stream state, not the channel: a call under way keeps what it uses even if the
  // channel is destroyed by the handler it calls.
  m_registration = messenger->setMethodHandler(
      m_name, [stream = m_stream, link = m_messenger, name = m_name](const MethodCall& call, MethodResult result) {
        if (call.method == "listen") {
          if (stream->open) {
            stream->close();
            if (stream->handler.onCancel) stream->handler.onCancel(ChannelValue{});
          }
          auto open = std::make_shared<bool>(true);
          stream->open = open;
          std::optional<ChannelError> refusal =
              stream->handler.onListen(call.arguments, std::unique_ptr<EventSink>(new EventSink(link, name, open)));
          if (refusal) {
            *open = false;
            if (stream->open == open) stream->open.reset();
          }
          answer(result, refusal);
        } else if (call.method == "cancel") {
          if (!stream->open) {
            result.error("error", "No active stream to cancel");
            return;
          }
          stream->close();
          answer(result, stream->handler.onCancel ? stream->handler.onCancel(call.arguments) : std::nullopt);
        } else {
          result.notImplemented();
        }
      });
}

StreamSubscription EventChannel::listen(ChannelValue arguments, EventHandler onEvent, ErrorHandler onError,
                                        ReplyHandler onListenReply) const {
  Messenger* messenger = m_messenger.get();
  if (!messenger) {
    if (onListenReply) onListenReply(MethodResponse::notImplemented());
    return {};
  }
  // The listener is in place before the call, so events sent while the native side starts are not lost.
  const std::uint64_t listener = messenger->setEventListener(m_name, std::move(onEvent), std::move(onError));
  StreamSubscription subscription(*messenger, m_name, listener);
  messenger->invoke(
      m_name, MethodCall{"listen", std::move(arguments)},
      [link = m_messenger, name = m_name, listener, onListenReply = std::move(onListenReply)](MethodResponse response) {
        if (!response.isSuccess()) {
          if (Messenger* alive = link.get()) alive->removeEventListener(name, listener);
        }
        if (onListenReply) onListenReply(std::move(response));
      });
  return subscription;
}

}  // namespace vantrel::channels
