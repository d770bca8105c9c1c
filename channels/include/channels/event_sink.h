#pragma once

#include "channel_value.h"
#include "messenger.h"

#include <memory>
#include <string>

namespace vantrel::channels {

// Where the native side sends the events of one stream. A sink belongs to the listen that created it: once
// that stream is cancelled, replaced by a new listen, or its channel is destroyed, the sink stays valid but
// whatever it sends is dropped, so a late event never reaches a newer or a stopped stream.
class EventSink {
 public:
  EventSink(const EventSink&) = delete;
  EventSink& operator=(const EventSink&) = delete;

  void success(const ChannelValue& event) const;
  void error(std::string code, std::string message = {}, ChannelValue details = {}) const;

 private:
  friend class EventChannel;
  EventSink(Messenger::Link messenger, std::string channel, std::shared_ptr<const bool> open);

  Messenger::Link m_messenger;
  std::string m_channel;
  std::shared_ptr<const bool> m_open;
};

}  // namespace vantrel::channels
