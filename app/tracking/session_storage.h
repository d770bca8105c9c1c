#pragma once

#include "live_session.h"

#include <QCoroTask>

#include <optional>

namespace vantrel {

class Clock;
class StorageService;

// The running session's record under "live_session", so that an open time log can be taken over after a restart.
class SessionStorage {
 public:
  static inline const QString kKey = QStringLiteral("live_session");

  SessionStorage(StorageService& storage, const Clock& clock) : m_storage(storage), m_clock(clock) {}

  // Callers do not wait: the store serialises writes, so the last save is the one kept.
  QCoro::Task<> save(LiveSession session);
  // None when there is no record or it cannot be read (logged).
  std::optional<LiveSession> load() const;
  QCoro::Task<> clear();

 private:
  StorageService& m_storage;
  const Clock& m_clock;
};

}  // namespace vantrel
