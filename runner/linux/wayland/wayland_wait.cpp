#include "wayland/wayland_wait.h"

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>

namespace vantrel {

namespace {

// A read prepared with wl_display_prepare_read() must be read or cancelled, or no other reader can go ahead.
bool readIfReadable(wl_display* display, const pollfd& socket) {
  if (socket.revents & POLLIN) return wl_display_read_events(display) == 0;
  wl_display_cancel_read(display);
  // A hang-up or error with nothing left to read.
  return !(socket.revents & (POLLERR | POLLHUP | POLLNVAL));
}

}  // namespace

bool dispatchUntil(wl_display* display, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return false;
    }
    if (done()) {
      wl_display_cancel_read(display);
      return true;
    }
    // A full socket takes the rest once the compositor has read some: wait for room as well as for events.
    const bool flushed = wl_display_flush(display) >= 0;
    if (!flushed && errno != EAGAIN) {
      wl_display_cancel_read(display);
      return false;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd socket{wl_display_get_fd(display), short(POLLIN | (flushed ? 0 : POLLOUT)), 0};
    const int ready = left.count() > 0 ? poll(&socket, 1, int(left.count())) : 0;
    if (ready < 0 && errno == EINTR) {
      wl_display_cancel_read(display);
      continue;
    }
    if (ready <= 0) {
      wl_display_cancel_read(display);
      return false;
    }
    if (!readIfReadable(display, socket) || wl_display_dispatch_pending(display) < 0) return false;
  }
}

bool roundtripWithin(wl_display* display, std::chrono::milliseconds timeout) {
  static const wl_callback_listener listener{
      .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
  };
  bool answered = false;
  wl_callback* callback = wl_display_sync(display);
  if (!callback) return false;
  wl_callback_add_listener(callback, &listener, &answered);
  const bool ok = dispatchUntil(
      display, [&] { return answered; }, timeout);
  wl_callback_destroy(callback);
  return ok;
}

}  // namespace vantrel
