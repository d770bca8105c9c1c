#pragma once

#include "channels/channel_error.h"
#include "channels/channel_value.h"
#include "channels/event_channel.h"
#include "channels/stream_subscription.h"

#include <QObject>

#include <memory>

namespace vantrel {

// The app's end of one native event stream, as Qt signals. A consumer such as the input counter connects its
// slots, calls listen() when tracking starts and cancel() when it pauses; listen() again resumes.
//
//   EventStream input;
//   connect(&input, &EventStream::event, this, &Tracker::addCounts);
//   input.listen(inputChannel);
//   ...
//   input.cancel();  // no slot runs after this, even for events the native side has already sent
//
// Connect before listening: the native side may send its first events, or refuse, before listen() returns.
// Slots may cancel, listen again or destroy the stream from inside any of its signals. Destroying the stream
// cancels it.
class EventStream : public QObject {
  Q_OBJECT

 public:
  // What refused carries when the channel has no native side (this platform does not offer the stream).
  static constexpr const char* kNotImplementedCode = "not_implemented";

  explicit EventStream(QObject* parent = nullptr);
  ~EventStream() override;

  // Starts the stream on `channel`, cancelling the one this object had. The channel is needed only during
  // the call.
  void listen(const channels::EventChannel& channel, channels::ChannelValue arguments = {});
  // Stops the events at once and asks the native side to stop; does nothing when not listening.
  void cancel();
  // Listening and not refused, cancelled, or taken over by a newer listen on the same channel name.
  bool isActive() const;

 signals:
  void event(const vantrel::channels::ChannelValue& value);
  // An error event from the native side; the stream goes on.
  void failed(const vantrel::channels::ChannelError& error);
  // The native side would not start the stream (its error, or kNotImplementedCode); the stream has ended.
  void refused(const vantrel::channels::ChannelError& error);

 private:
  // One listen. Owned by this object alone, so the callbacks of a listen can tell from a weak reference
  // whether it is still this object's current one, and the object still alive.
  struct Listening {
    bool subscribed = false;
  };

  std::shared_ptr<Listening> m_listening;
  channels::StreamSubscription m_subscription;
};

}  // namespace vantrel
