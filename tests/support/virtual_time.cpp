#include "virtual_time.h"

#include <QTest>

namespace vantrel::test {

struct VirtualTime::Entry {
  Duration interval;
  bool repeat;
  std::function<void()> onFire;
  bool cancelled = false;
};

class VirtualTime::Handle final : public TimerHandle {
 public:
  explicit Handle(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
  ~Handle() override { m_entry->cancelled = true; }

 private:
  std::shared_ptr<Entry> m_entry;
};

VirtualTime::VirtualTime(QDateTime start) : m_spec(start.timeSpec()), m_wallOffsetMs(start.toMSecsSinceEpoch()) {}

void VirtualTime::setNow(const QDateTime& now) {
  m_spec = now.timeSpec();
  m_wallOffsetMs = now.toMSecsSinceEpoch() - m_steadyMs - m_sleptMs;
}

std::unique_ptr<TimerHandle> VirtualTime::start(Duration delay, bool repeat, std::function<void()> onFire) {
  auto entry = std::make_shared<Entry>(Entry{delay, repeat, std::move(onFire)});
  m_timers.emplace(std::make_pair(m_steadyMs + delay.count(), m_nextId++), entry);
  return std::make_unique<Handle>(entry);
}

int VirtualTime::pendingTimersWithin(Duration window) const {
  const qint64 limit = m_steadyMs + window.count();
  return int(std::count_if(m_timers.begin(), m_timers.end(), [limit](const auto& timer) {
    return !timer.second->cancelled && timer.first.first <= limit;
  }));
}

std::optional<Timers::Duration> VirtualTime::nextDue() const {
  for (const auto& [due, entry] : m_timers) {
    if (!entry->cancelled) return Duration(due.first - m_steadyMs);
  }
  return std::nullopt;
}

int VirtualTime::requestsInFlight() const {
  using namespace std::chrono_literals;
  return pendingTimersWithin(10s) - pendingTimersWithin(2s);
}

bool VirtualTime::waitUntilAnswered(int timeoutMs) const {
  return QTest::qWaitFor([this] { return requestsInFlight() == 0; }, timeoutMs);
}

void VirtualTime::advance(Duration by) {
  const qint64 target = m_steadyMs + by.count();
  while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
    auto node = m_timers.extract(m_timers.begin());
    auto& entry = node.mapped();
    if (entry->cancelled) continue;
    m_steadyMs = node.key().first;
    if (entry->repeat) {
      m_timers.emplace(std::make_pair(node.key().first + std::max<qint64>(1, entry->interval.count()), m_nextId++),
                       entry);
    }
    // The callback may cancel or start timers (a resumed coroutine often does).
    auto fire = entry->onFire;
    fire();
  }
  m_steadyMs = target;
}

}  // namespace vantrel::test
