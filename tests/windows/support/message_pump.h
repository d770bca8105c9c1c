#pragma once

#include <chrono>
#include <functional>

namespace vantrel::win32::test {

// Runs this thread's Win32 message loop, which delivers the hooks' notifications, the thread timers and the
// answers posted back from workers, until `done` holds or `deadline` has passed. True when `done` held.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

// Runs the message loop for the whole of `duration`.
void pumpFor(std::chrono::milliseconds duration);

}  // namespace vantrel::win32::test
