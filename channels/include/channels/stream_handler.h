#pragma once

#include "channel_error.h"
#include "channel_value.h"

#include <functional>
#include <memory>
#include <optional>

namespace vantrel::channels {

class EventSink;

// The native side of an event channel. onListen starts a stream and receives the sink to send through;
// onCancel stops it. Either may refuse with an error, which the app receives as the answer to its listen
// or cancel. Both run on the channels' thread.
struct StreamHandler {
  std::function<std::optional<ChannelError>(const ChannelValue& arguments, std::unique_ptr<EventSink> sink)> onListen;
  // May be empty when stopping needs nothing beyond the sink falling silent.
  std::function<std::optional<ChannelError>(const ChannelValue& arguments)> onCancel;
};

}  // namespace vantrel::channels
