#pragma once

#include "json.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vantrel::devservice {

// One scripted answer. With a status it replaces the endpoint's answer (body: JSON text or raw text; none: the
// standard envelope for the status). A delay alone slows the real answer; drop closes the connection unanswered.
struct ScriptedAnswer {
  std::string method;  // empty: any method
  int status = 0;
  std::optional<std::string> body;
  std::string contentType;
  std::chrono::milliseconds delay{0};
  bool drop = false;
};

// The faults tests script for the next requests to a path, taken one per request in the order they were added.
class FaultPlan {
 public:
  static constexpr std::chrono::milliseconds kMaxDelay{600000};

  void add(const std::string& path, const ScriptedAnswer& answer, int count);
  std::optional<ScriptedAnswer> take(const std::string& method, const std::string& path);
  Json pending() const;
  // Forgets every scripted answer and cuts short the delays in progress.
  void clear();

  // Waits out a scripted delay; false when clear() or shutdown() cut it short.
  bool wait(std::chrono::milliseconds delay);
  void shutdown();

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::map<std::string, std::deque<ScriptedAnswer>> m_byPath;
  unsigned long long m_generation = 0;
  bool m_shutdown = false;
};

}  // namespace vantrel::devservice
