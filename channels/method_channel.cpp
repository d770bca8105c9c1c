#include "channels/method_channel.h"

namespace vantrel::channels {

MethodChannel::MethodChannel(Messenger& messenger, std::string name)
    : m_messenger(messenger), m_name(std::move(name)) {}

MethodChannel::~MethodChannel() {
  setMethodCallHandler(nullptr);
}

void MethodChannel::invokeMethod(std::string method, ChannelValue arguments, ReplyHandler onReply) const {
  Messenger* messenger = m_messenger.get();
  if (!messenger) {
    if (onReply) onReply(MethodResponse::notImplemented());
    return;
  }
  messenger->invoke(m_name, MethodCall{std::move(method), std::move(arguments)}, std::move(onReply));
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) {
  Messenger* messenger = m_messenger.get();
  if (!messenger) return;
  if (!handler) {
    messenger->removeMethodHandler(m_name, m_registration);
    m_registration = 0;
    return;
  }
  m_registration = messenger->setMethodHandler(m_name, std::move(handler));
}

}  // namespace vantrel::channels
