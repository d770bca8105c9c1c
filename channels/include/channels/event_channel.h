#pragma once

#include "channel_value.h"
#include "messenger.h"
#include "method_result.h"
#include "stream_handler.h"
#include "stream_subscription.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantrel::channels {

// A named stream of events from the native side to the app, started by "listen" and stopped by "cancel"
// calls on the channel's name.
//
//   EventChannel input(messenger, "com.vantrel.input");              // native side
//   input.setStreamHandler({.onListen = ..., .onCancel = ...});
//
//   EventChannel input(messenger, "com.vantrel.input");              // app side
//   StreamSubscription subscription = input.listen({}, onEvent, onError, onListenReply);
//
// The channel answers the protocol for its handler:
// - "listen": when a stream is active, it is first cancelled (onCancel with null arguments, its answer
//   ignored, its sink silenced); then onListen gets a new sink. Answer: success with null, or onListen's error.
// - "cancel": with no active stream, the error "error" / "No active stream to cancel"; otherwise the sink is
//   silenced and onCancel runs. Answer: success with null, or onCancel's error.
// - any other method: not implemented.
// Destroying the channel, or replacing its handler, silences the current sink without calling the handler:
// the handler's owner is usually being destroyed at that moment and stops its own work.
class EventChannel {
 public:
  EventChannel(Messenger& messenger, std::string name);
  ~EventChannel();
  EventChannel(const EventChannel&) = delete;
  EventChannel& operator=(const EventChannel&) = delete;

  const std::string& name() const { return m_name; }

  // Native side. A handler without onListen removes the one this channel set.
  void setStreamHandler(StreamHandler handler);

  // App side: starts a stream. Events go to onEvent, error events to onError, from now until the returned
  // subscription stops being active. `onListenReply` (may be empty) gets the answer to the listen: success,
  // the handler's error, or "not implemented" when the name has no handler. The answer may come before
  // listen() returns; by the time it comes, a refused subscription is already inactive.
  StreamSubscription listen(ChannelValue arguments, EventHandler onEvent, ErrorHandler onError,
                            ReplyHandler onListenReply = nullptr) const;

 private:
  struct Stream;
  void silenceStream();

  Messenger::Link m_messenger;
  std::string m_name;
  std::shared_ptr<Stream> m_stream;
  std::uint64_t m_registration = 0;
};

}  // namespace vantrel::channels
