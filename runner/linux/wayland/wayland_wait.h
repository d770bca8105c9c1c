#pragma once

#include <chrono>
#include <functional>

struct wl_display;

namespace vantrel {

// Waits for a compositor without ever hanging on one that stopped answering: each wait has a deadline. For a
// connection used by one thread at a time, whose events nobody else reads.

// Sends what is queued, then reads and dispatches the compositor's events until `done` says so. False when the
// deadline passed first or the connection failed (wl_display_get_error() tells which it was).
bool dispatchUntil(wl_display* display, const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Until the compositor has handled every request sent so far, and we every event it sent before answering.
bool roundtripWithin(wl_display* display, std::chrono::milliseconds timeout);

}  // namespace vantrel
