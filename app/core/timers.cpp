#include "timers.h"

#include <QTimer>

#include <algorithm>

namespace vantrel {
namespace {

class QtTimerHandle final : public TimerHandle {
 public:
  QtTimerHandle(Timers::Duration delay, bool repeat, std::function<void()> onFire) {
    m_timer.setSingleShot(!repeat);
    // A deadline already passed is due now: QTimer would refuse a negative interval and never fire.
    m_timer.setInterval(std::max(delay, Timers::Duration(0)));
    QObject::connect(&m_timer, &QTimer::timeout, std::move(onFire));
    m_timer.start();
  }

 private:
  QTimer m_timer;
};

}  // namespace

std::unique_ptr<TimerHandle> QtTimers::start(Duration delay, bool repeat, std::function<void()> onFire) {
  return std::make_unique<QtTimerHandle>(delay, repeat, std::move(onFire));
}

}  // namespace vantrel
