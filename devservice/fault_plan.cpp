#include "fault_plan.h"

namespace vantrel::devservice {

void FaultPlan::add(const std::string& path, const ScriptedAnswer& answer, int count) {
  std::lock_guard lock(m_mutex);
  auto& queue = m_byPath[path];
  for (int i = 0; i < count; ++i) queue.push_back(answer);
}

std::optional<ScriptedAnswer> FaultPlan::take(const std::string& method, const std::string& path) {
  std::lock_guard lock(m_mutex);
  const auto found = m_byPath.find(path);
  if (found == m_byPath.end()) return std::nullopt;
  auto& queue = found->second;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!it->method.empty() && it->method != method) continue;
    ScriptedAnswer answer = *it;
    queue.erase(it);
    if (queue.empty()) m_byPath.erase(found);
    return answer;
  }
  return std::nullopt;
}

Json FaultPlan::pending() const {
  std::lock_guard lock(m_mutex);
  Json list = Json::array();
  for (const auto& [path, queue] : m_byPath) {
    for (const ScriptedAnswer& answer : queue) {
      list.push_back(Json{{"path", path},
                          {"method", answer.method.empty() ? Json() : Json(answer.method)},
                          {"status", answer.status ? Json(answer.status) : Json()},
                          {"delayMs", answer.delay.count()},
                          {"drop", answer.drop}});
    }
  }
  return list;
}

void FaultPlan::clear() {
  {
    std::lock_guard lock(m_mutex);
    m_byPath.clear();
    ++m_generation;
  }
  m_wake.notify_all();
}

bool FaultPlan::wait(std::chrono::milliseconds delay) {
  std::unique_lock lock(m_mutex);
  const unsigned long long generation = m_generation;
  return !m_wake.wait_for(lock, delay, [&] { return m_shutdown || m_generation != generation; });
}

void FaultPlan::shutdown() {
  {
    std::lock_guard lock(m_mutex);
    m_shutdown = true;
  }
  m_wake.notify_all();
}

}  // namespace vantrel::devservice
