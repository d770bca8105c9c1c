// The tracker's answers to the unended-session banner, apart from its state machine.
#include "assigned_projects.h"
#include "core/clock.h"
#include "sampling_outbox.h"
#include "session_sampler.h"
#include "sync_manager.h"
#include "tracker_provider.h"
#include "unended_session.h"

#include <QPointer>

#include <algorithm>

namespace vantrel {

void TrackerProvider::offerLeftSession() {
  if (m_status != TimerStatus::idle || m_isStarting || m_deps.unended.isOffered() || m_deps.unended.isBusy()) return;
  // A session recorded offline has no time log open: its record is the replay's.
  const std::optional<LiveSession> live = m_sessionStorage.load();
  if (live && live->timeLogId) m_deps.unended.offerLeft(*live);
}

QCoro::Task<> TrackerProvider::resumeUnendedSession() {
  if (!mayAnswerUnended()) co_return;
  const QPointer<TrackerProvider> self(this);
  const std::optional<QString> named = co_await m_deps.unended.resume();
  if (!self) co_return;
  const quint64 session = takeOverUnended(named);
  notifyChanged();

  co_await m_deps.sampler.refreshInterval();
  if (!self) co_return;
  if (m_transitions == session) startRunningStretch();
  m_deps.unended.settle();
  notifyChanged();
}

QCoro::Task<> TrackerProvider::endUnendedSession() {
  if (!mayAnswerUnended()) co_return;
  const QPointer<TrackerProvider> self(this);
  // Ended as if the user had pressed End in it: its time is today's, and its stop waits in the outbox until sent.
  takeOverUnended(m_deps.unended.takeOver());
  co_await end();
  if (!self) co_return;
  m_deps.unended.settle();
}

QCoro::Task<> TrackerProvider::endUnendedAndStartNew() {
  if (!mayAnswerUnended()) co_return;
  const QPointer<TrackerProvider> self(this);
  co_await m_deps.unended.stop();
  if (!self) co_return;
  m_deps.unended.settle();
  co_await start();
}

bool TrackerProvider::mayAnswerUnended() {
  if (!m_deps.unended.isOffered() || m_deps.unended.isBusy()) return false;
  // The replay stops whatever time log is open before it opens its own: an answer now would act on either.
  if (m_deps.sync.isSyncing()) {
    setError(kReplayRunning);
    return false;
  }
  return true;
}

quint64 TrackerProvider::takeOverUnended(const std::optional<QString>& named) {
  const std::optional<LiveSession> live = m_sessionStorage.load();
  // The live record's figures belong to the open time log only when it is the one the service named (or the service
  // named none to compare with); a record of another session would misfile its time.
  const bool liveIsOpen = live && live->timeLogId && (!named || *named == *live->timeLogId);
  m_timeLogId = named ? named : liveIsOpen ? live->timeLogId : std::nullopt;
  m_startedAt = liveIsOpen ? live->startedAt : m_deps.clock.now();
  if (liveIsOpen && live->projectId) {
    Project kept;
    kept.id = live->projectId;
    kept.name = live->projectName;
    m_project = kept;
    // The picker names the project the session runs on: not the none a restart leaves, nor one picked since.
    m_deps.projects.select(kept);
  } else {
    m_project = m_deps.projects.selected();
  }
  m_deps.sampler.newSession();
  // Time after the record was saved is not added: the service's time log keeps the true time. The record is read
  // from disk: a figure no session reaches is not taken as milliseconds that overflow.
  constexpr qint64 kCenturySeconds = 100LL * 366 * 24 * 3600;
  const Duration tracked =
      liveIsOpen ? Duration(Seconds(std::clamp<qint64>(live->elapsedSeconds, 0, kCenturySeconds))) : Duration(0);
  return beginRunning(tracked);
}

}  // namespace vantrel
