#pragma once

#include "channel_value.h"
#include "messenger.h"
#include "method_result.h"

#include <cstdint>
#include <string>

namespace vantrel::channels {

// A named channel of method calls. The native side sets the handler; the app invokes methods by name:
//
//   MethodChannel system(messenger, "com.vantrel.system");           // native side
//   system.setMethodCallHandler([](const MethodCall& call, MethodResult result) { ... });
//
//   MethodChannel system(messenger, "com.vantrel.system");           // app side
//   system.invokeMethod("getActiveApp", {}, [](MethodResponse response) { ... });
//
// Destroying a channel removes the handler it set (and only that one); calls still being answered keep
// their results and can be answered after the channel is gone.
class MethodChannel {
 public:
  MethodChannel(Messenger& messenger, std::string name);
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return m_name; }

  // `onReply` (may be empty) receives the answer exactly once, possibly before this returns. Without a
  // handler on this name, or once the messenger is gone, the answer is "not implemented".
  void invokeMethod(std::string method, ChannelValue arguments, ReplyHandler onReply) const;

  // Replaces the handler of this name; an empty handler removes the one this channel set.
  void setMethodCallHandler(MethodHandler handler);

 private:
  Messenger::Link m_messenger;
  std::string m_name;
  std::uint64_t m_registration = 0;
};

}  // namespace vantrel::channels
