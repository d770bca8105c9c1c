#include "channels/messenger.h"

namespace vantrel::channels {

Messenger::Messenger() : m_alive(std::make_shared<const bool>(true)) {}

Messenger::~Messenger() = default;

std::uint64_t Messenger::setMethodHandler(std::string_view channel, MethodHandler handler) {
  if (!handler) {
    if (auto found = m_handlers.find(channel); found != m_handlers.end()) m_handlers.erase(found);
    return 0;
  }
  const std::uint64_t id = m_nextId++;
  m_handlers.insert_or_assign(std::string(channel),
                              Handler{id, std::make_shared<const MethodHandler>(std::move(handler))});
  return id;
}

void Messenger::removeMethodHandler(std::string_view channel, std::uint64_t registration) {
  auto found = m_handlers.find(channel);
  if (found != m_handlers.end() && found->second.id == registration) m_handlers.erase(found);
}

void Messenger::invoke(std::string_view channel, MethodCall call, ReplyHandler onReply) {
  auto found = m_handlers.find(channel);
  if (found == m_handlers.end()) {
    if (onReply) onReply(MethodResponse::notImplemented());
    return;
  }
  const std::shared_ptr<const MethodHandler> handler = found->second.handler;
  (*handler)(call, MethodResult(std::move(onReply)));
}

std::uint64_t Messenger::setEventListener(std::string_view channel, EventHandler onEvent, ErrorHandler onError) {
  const std::uint64_t id = m_nextId++;
  m_listeners.insert_or_assign(std::string(channel),
                               Listener{id, std::make_shared<const EventHandler>(std::move(onEvent)),
                                        std::make_shared<const ErrorHandler>(std::move(onError))});
  return id;
}

void Messenger::removeEventListener(std::string_view channel, std::uint64_t registration) {
  auto found = m_listeners.find(channel);
  if (found != m_listeners.end() && found->second.id == registration) m_listeners.erase(found);
}

bool Messenger::hasEventListener(std::string_view channel, std::uint64_t registration) const {
  auto found = m_listeners.find(channel);
  return found != m_listeners.end() && found->second.id == registration;
}

// The listener may cancel its subscription from inside its callback, and the native side may then destroy
// the sink whose name `channel` points into: so the callback is copied out first and nothing is read after it.
void Messenger::sendEvent(std::string_view channel, const ChannelValue& event) {
  auto found = m_listeners.find(channel);
  if (found == m_listeners.end()) return;
  const std::shared_ptr<const EventHandler> onEvent = found->second.onEvent;
  if (*onEvent) (*onEvent)(event);
}

void Messenger::sendErrorEvent(std::string_view channel, const ChannelError& error) {
  auto found = m_listeners.find(channel);
  if (found == m_listeners.end()) return;
  const std::shared_ptr<const ErrorHandler> onError = found->second.onError;
  if (*onError) (*onError)(error);
}

}  // namespace vantrel::channels
