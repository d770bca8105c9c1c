#pragma once

#include "channels/method_channel.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vantrel {

class Timers;

// Names the application the user works in, as the native side tells it. Never fails: not knowing is an answer.
class ActiveAppService {
 public:
  ActiveAppService(channels::Messenger& messenger, Timers& timers);

  // The foreground application's name, trimmed; none when there is no name, or the native side cannot tell.
  QCoro::Task<std::optional<QString>> activeApp();

 private:
  channels::MethodChannel m_channel;
  Timers& m_timers;
};

}  // namespace vantrel
