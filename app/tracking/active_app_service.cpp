#include "active_app_service.h"

#include "channels/native_channels.h"
#include "core/outcome.h"
#include "shell/channel_call.h"

using namespace std::chrono_literals;

namespace vantrel {
namespace {

// The native side answers from what the window system already knows; an answer this late is not worth a tick.
constexpr auto kAnswerTimeout = 5s;

// A value of another kind than text says nothing about the application.
std::optional<QString> trimmedName(const channels::ChannelValue& value) {
  const std::string* text = value.asString();
  if (!text) return std::nullopt;
  const QString name = QString::fromStdString(*text).trimmed();
  return name.isEmpty() ? std::nullopt : std::optional(name);
}

}  // namespace

ActiveAppService::ActiveAppService(channels::Messenger& messenger, Timers& timers)
    : m_channel(messenger, channels::NativeChannels::system), m_timers(timers) {}

QCoro::Task<std::optional<QString>> ActiveAppService::activeApp() {
  QCoro::Task<channels::ChannelValue> call =
      invokeChannelMethod(m_channel, "getActiveApp", channels::ChannelValue(), m_timers, kAnswerTimeout);
  const auto answer = co_await attempt(std::move(call));
  if (!answer) co_return std::nullopt;
  co_return trimmedName(*answer);
}

}  // namespace vantrel
