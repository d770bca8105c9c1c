#include "virtual_time.h"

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

VirtualTime::VirtualTime(QDateTime start) : m_now(std::move(start)) {}

std::unique_ptr<TimerHandle> VirtualTime::start(Duration delay, bool repeat, std::function<void()> onFire) {
  auto entry = std::make_shared<Entry>(Entry{delay, repeat, std::move(onFire)});
  m_timers.emplace(std::make_pair(m_now.toMSecsSinceEpoch() + delay.count(), m_nextId++), entry);
  return std::make_unique<Handle>(entry);
}

int VirtualTime::pendingTimersWithin(Duration window) const {
  const qint64 limit = m_now.toMSecsSinceEpoch() + window.count();
  return int(std::count_if(m_timers.begin(), m_timers.end(), [limit](const auto& timer) {
    return !timer.second->cancelled && timer.first.first <= limit;
  }));
}

std::optional<Timers::Duration> VirtualTime::nextDue() const {
  for (const auto& [due, entry] : m_timers) {
    if (!entry->cancelled) return Duration(due.first - m_now.toMSecsSinceEpoch());
  }
  return std::nullopt;
}

void VirtualTime::advance(Duration by) {
  const qint64 target = m_now.toMSecsSinceEpoch() + by.count();
  while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
    auto node = m_timers.extract(m_timers.begin());
    auto& entry = node.mapped();
    if (entry->cancelled) continue;
    m_now = QDateTime::fromMSecsSinceEpoch(node.key().first, m_now.timeSpec());
    if (entry->repeat) {
      m_timers.emplace(std::make_pair(node.key().first + std::max<qint64>(1, entry->interval.count()), m_nextId++),
                       entry);
    }
    // The callback may cancel or start timers (a resumed coroutine often does).
    auto fire = entry->onFire;
    fire();
  }
  m_now = QDateTime::fromMSecsSinceEpoch(target, m_now.timeSpec());
}

}  // namespace vantrel::test
