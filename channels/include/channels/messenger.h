#pragma once

#include "channel_error.h"
#include "channel_value.h"
#include "method_call.h"
#include "method_result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel::channels {

// Answers the calls made on one channel name; it answers through the result, now or later.
using MethodHandler = std::function<void(const MethodCall&, MethodResult)>;
using EventHandler = std::function<void(const ChannelValue&)>;
using ErrorHandler = std::function<void(const ChannelError&)>;

// Carries calls and events between the app and the native side by channel name, in-process. One messenger
// serves the whole program; MethodChannel, EventChannel, EventSink and StreamSubscription are the usual way
// to use it, and the raw operations below are what they are built on.
//
// Calls go to the one handler registered for a name. A name without a handler answers "not implemented".
// Events go the other way, to the one listener of a name.
//
// Threading: not thread-safe. Everything - calls, answers, events, registrations - happens on one thread
// (the UI thread). A reply runs inside whatever answers the call: a handler that answers at once makes the
// reply run before invoke() returns, so a caller must be ready for either order.
//
// Lifetime: channels, sinks and subscriptions may outlive the messenger. They then see no handler and no
// listener; their own clean-up does nothing. Pending results do not depend on the messenger at all.
class Messenger {
 public:
  // A reference to a messenger that tells when the messenger is gone.
  class Link {
   public:
    Link() = default;
    explicit Link(Messenger& messenger) : m_messenger(&messenger), m_alive(messenger.m_alive) {}
    // nullptr once the messenger has been destroyed.
    Messenger* get() const { return m_alive.expired() ? nullptr : m_messenger; }

   private:
    Messenger* m_messenger = nullptr;
    std::weak_ptr<const bool> m_alive;
  };

  Messenger();
  ~Messenger();
  Messenger(const Messenger&) = delete;
  Messenger& operator=(const Messenger&) = delete;

  // Makes `handler` the one handler of `channel`, replacing any other, and returns an id for
  // removeMethodHandler. An empty handler removes the current one and returns 0.
  std::uint64_t setMethodHandler(std::string_view channel, MethodHandler handler);
  // Removes the handler only when it is still the one registered under `registration`, so an owner never
  // removes a handler that replaced its own.
  void removeMethodHandler(std::string_view channel, std::uint64_t registration);

  // Calls the handler of `channel`; `onReply` (may be empty) receives the answer exactly once.
  void invoke(std::string_view channel, MethodCall call, ReplyHandler onReply);

  // Makes the pair the one listener of `channel`'s events, replacing any other, and returns its id.
  std::uint64_t setEventListener(std::string_view channel, EventHandler onEvent, ErrorHandler onError);
  void removeEventListener(std::string_view channel, std::uint64_t registration);
  bool hasEventListener(std::string_view channel, std::uint64_t registration) const;
  // Delivers to the listener of `channel`; dropped when there is none.
  void sendEvent(std::string_view channel, const ChannelValue& event);
  void sendErrorEvent(std::string_view channel, const ChannelError& error);

 private:
  struct Handler {
    std::uint64_t id;
    // Shared so that a call keeps its handler alive while the handler replaces or removes itself.
    std::shared_ptr<const MethodHandler> handler;
  };
  struct Listener {
    std::uint64_t id;
    std::shared_ptr<const EventHandler> onEvent;
    std::shared_ptr<const ErrorHandler> onError;
  };

  std::map<std::string, Handler, std::less<>> m_handlers;
  std::map<std::string, Listener, std::less<>> m_listeners;
  std::uint64_t m_nextId = 1;
  std::shared_ptr<const bool> m_alive;
};

}  // namespace vantrel::channels
