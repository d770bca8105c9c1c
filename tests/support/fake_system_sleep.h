#pragma once

#include "tracking/system_sleep.h"

#include <functional>
#include <utility>

namespace vantrel::test {

// The machine's sleep as a test plays it: announce() is the desktop's "about to sleep", wake() its "woke"; the
// machine stays held until the app says it is ready.
//
//   sleep.atRelease = [&] { ... };      // optional: looks at what the app has done by the time it lets go
//   sleep.announce();
//   QTRY_VERIFY(sleep.isReleased());   // the app let it go
//   time.sleepMachine(8h);
//   sleep.wake();
class FakeSystemSleep final : public SystemSleep {
 public:
  void announce() {
    m_held = true;
    emit aboutToSleep();
  }
  void wake() { emit woke(); }

  void ready() override {
    if (std::exchange(m_held, false) && atRelease) atRelease();
  }
  // No announced sleep waits for the app.
  bool isReleased() const { return !m_held; }

  std::function<void()> atRelease;

 private:
  bool m_held = false;
};

}  // namespace vantrel::test
