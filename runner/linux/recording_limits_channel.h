#pragma once

#include "channels/messenger.h"
#include "channels/method_channel.h"
#include "recording_limit.h"

#include <QList>

#include <functional>

namespace vantrel {

// Serves "getLimits" on "com.vantrel.recording": what the native channels cannot record on this desktop, as each
// of them tells it at the moment of the call (a permission refused since start counts).
class RecordingLimitsChannel {
 public:
  using Limits = std::function<QList<RecordingLimit>()>;

  RecordingLimitsChannel(channels::Messenger& messenger, Limits limits);
  ~RecordingLimitsChannel();
  RecordingLimitsChannel(const RecordingLimitsChannel&) = delete;
  RecordingLimitsChannel& operator=(const RecordingLimitsChannel&) = delete;

 private:
  Limits m_limits;
  channels::MethodChannel m_channel;
};

}  // namespace vantrel
