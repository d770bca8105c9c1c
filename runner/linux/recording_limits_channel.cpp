#include "recording_limits_channel.h"

#include "channels/native_channels.h"

namespace vantrel {

RecordingLimitsChannel::RecordingLimitsChannel(channels::Messenger& messenger, Limits limits)
    : m_limits(std::move(limits)), m_channel(messenger, channels::NativeChannels::recording) {
  m_channel.setMethodCallHandler([this](const channels::MethodCall& call, channels::MethodResult result) {
    if (call.method != "getLimits") return result.notImplemented();
    channels::ChannelValue::List answer;
    for (const RecordingLimit& limit : m_limits()) {
      answer.emplace_back(channels::ChannelValue::Map{{"what", channels::ChannelValue(limit.what)},
                                                      {"off", channels::ChannelValue(limit.off)},
                                                      {"notice", channels::ChannelValue(limit.notice.toStdString())}});
    }
    result.success(std::move(answer));
  });
}

RecordingLimitsChannel::~RecordingLimitsChannel() {
  m_channel.setMethodCallHandler({});
}

}  // namespace vantrel
