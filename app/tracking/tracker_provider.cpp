#include "tracker_provider.h"

#include "assigned_projects.h"
#include "connectivity_service.h"
#include "core/clock.h"
#include "core/error_reporting.h"
#include "core/logger.h"
#include "core/timers.h"
#include "offline_recorder.h"
#include "offline_session_store.h"
#include "sampling_outbox.h"
#include "screenshot_service.h"
#include "session_sampler.h"
#include "shell/storage_service.h"
#include "sync_manager.h"
#include "tracking_api.h"
#include "unended_session.h"

#include <QPointer>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("TrackerProvider");

using std::chrono::duration_cast;

void logFailure(const QString& what, const StepFailure& failure) {
  log(kTag, what % failure.error(), failure.error(), failure.trace());
}

}  // namespace

TrackerProvider::TrackerProvider(Deps deps, QObject* parent)
    : StateHolder(parent), m_deps(deps), m_sessionStorage(deps.storage, deps.clock), m_tracked(deps.clock) {
  connect(&m_deps.connectivity, &ConnectivityService::onlineChanged, this, [this](bool online) {
    if (online) startDetached(trySync(), kTag);
  });
  connect(this, &StateHolder::changed, this, &TrackerProvider::holdStopsWhileBusy);
  connect(&m_deps.sync, &SyncManager::changed, this, &TrackerProvider::holdStopsWhileBusy);
  connect(&m_deps.unended, &UnendedSession::changed, this, [this] {
    holdStopsWhileBusy();
    // A replay that waited for the banner's answer goes once it is given.
    if (mayReplay()) startDetached(trySync(), kTag);
  });
}

TrackerProvider::~TrackerProvider() = default;

QCoro::Task<TrackerProvider::StartResult> TrackerProvider::start() {
  // A second start while the first is on its way would open a second time log.
  if (m_status == TimerStatus::active || m_status == TimerStatus::paused || m_isStarting)
    co_return StartResult::Ignored;
  const std::optional<Project>& selected = m_deps.projects.selected();
  if (!selected || selected->id.value_or(QString()).isEmpty()) {
    setError(QStringLiteral("Select a project before you start tracking"));
    co_return StartResult::NoProject;
  }
  if (m_deps.sync.isSyncing()) {
    setError(kReplayRunning);
    co_return StartResult::ReplayRunning;
  }
  // The project is taken now: the user may pick another one while the start is on its way.
  const Project project = *selected;
  m_isStarting = true;
  notifyChanged();

  const QPointer<TrackerProvider> self(this);
  co_await purgeScreenshotFolder();
  if (!self) co_return StartResult::Ignored;
  const bool online = co_await m_deps.connectivity.isOnline();
  if (!self) co_return StartResult::Ignored;
  StartResult result = StartResult::Started;
  if (m_deps.sync.isSyncing()) {
    // A replay began while this start waited: its stop would close the time log this start opens.
    setError(kReplayRunning);
    result = StartResult::ReplayRunning;
  } else if (online) {
    const auto started = co_await attempt(openOnlineSession(project));
    if (!self) co_return StartResult::Ignored;
    if (!started) result = startFailed(started);
  } else {
    const auto started = co_await attempt(startOfflineSession(project));
    if (!self) co_return StartResult::Ignored;
    if (!started) result = startFailed(started);
  }

  m_isStarting = false;
  notifyChanged();
  co_return result;
}

QCoro::Task<> TrackerProvider::openOnlineSession(Project project) {
  const QPointer<TrackerProvider> self(this);
  const QString projectId = project.id.value_or(QString());
  const TimeLogEnvelope envelope = co_await m_deps.trackingApi.start(projectId);
  if (!self) co_return;
  const std::optional<TimeLog> timeLog = envelope.data ? envelope.data->timeLog : std::nullopt;
  m_timeLogId = timeLog ? timeLog->id : std::nullopt;
  m_project = project;
  m_startedAt = timeLog && timeLog->startedAt ? timeLog->startedAt->toLocalTime() : m_deps.clock.now();
  m_deps.sampler.newSession();
  m_deps.unended.dismiss();
  const quint64 session = beginRunning(Duration(0));
  notifyChanged();
  // The service had no time log open, or it would have refused: a stop still waiting has nothing left to stop.
  co_await m_deps.outbox.dropStops();
  if (!self) co_return;

  co_await m_deps.sampler.refreshInterval();
  // Paused or ended while the profile was on its way: that action has set the timers as they must be.
  if (!self || m_transitions != session) co_return;
  startRunningStretch();
}

QCoro::Task<> TrackerProvider::startOfflineSession(Project project) {
  m_timeLogId.reset();
  m_deps.recorder.begin(project);
  m_project = project;
  m_startedAt = m_deps.recorder.record()->startedAt;
  m_deps.sampler.newSession();
  m_deps.unended.dismiss();
  beginRunning(Duration(0));
  startRunningStretch();
  co_await m_deps.recorder.save();
}

TrackerProvider::StartResult TrackerProvider::startFailed(const StepFailure& failure) {
  logFailure(QStringLiteral("start tracking failed: "), failure);
  if (m_deps.unended.offerIfRefused(failure, m_sessionStorage.load())) return StartResult::Unended;
  setError(QStringLiteral("Could not start tracking"));
  return StartResult::Failed;
}

QCoro::Task<> TrackerProvider::pause(Duration sleptUnseen) {
  if (m_status != TimerStatus::active) co_return;
  stopRunningStretch();
  m_tracked.pauseLeavingOut(sleptUnseen);
  m_status = TimerStatus::paused;
  ++m_transitions;
  notifyChanged();
  // The service is asked first, so that it hears of the pause before a resume or an end made while the record is
  // being written; requests go out in the order they were made.
  QCoro::Task<Outcome<void>> telling = attempt(m_deps.trackingApi.pause());
  const QPointer<TrackerProvider> self(this);
  if (std::optional<LiveSession> live = liveSession()) co_await m_sessionStorage.save(std::move(*live));
  if (!self) co_return;
  const auto sent = co_await std::move(telling);
  if (!sent) logFailure(QStringLiteral("pause tracking failed: "), sent);
}

QCoro::Task<> TrackerProvider::resume() {
  if (m_status != TimerStatus::paused) co_return;
  beginRunning(m_tracked.elapsed());
  startRunningStretch();
  notifyChanged();
  const auto sent = co_await attempt(m_deps.trackingApi.resume());
  if (!sent) logFailure(QStringLiteral("resume tracking failed: "), sent);
}

QCoro::Task<> TrackerProvider::end() {
  if (m_status != TimerStatus::active && m_status != TimerStatus::paused) co_return;
  stopRunningStretch();
  const Duration duration = m_tracked.reset();
  m_lastSessionDuration = duration;
  m_lastSessionStartedAt = m_startedAt;
  m_todayCompleted += duration;
  m_status = TimerStatus::completed;
  m_startedAt.reset();
  m_deps.sampler.sessionEnded();
  ++m_transitions;
  notifyChanged();
  if (m_deps.recorder.isRecording()) {
    // The live record stays: it is overwritten by the next session, or removed by the timesheet's submission.
    const QPointer<TrackerProvider> self(this);
    co_await m_deps.recorder.end(duration_cast<Seconds>(duration).count());
    if (self) startDetached(trySync(), kTag);
    co_return;
  }
  m_sessionStorage.clear();
  if (m_timeLogId) {
    // Kept until the service has it, and sent after the session's own samples.
    co_await m_deps.outbox.close(*m_timeLogId, true, false);
  } else {
    const auto sent = co_await attempt(m_deps.trackingApi.stop());
    if (!sent) logFailure(QStringLiteral("stop tracking failed: "), sent);
  }
}

QCoro::Task<> TrackerProvider::resumeAfterDayComplete() {
  if (m_status != TimerStatus::completed) co_return;
  m_todayCompleted -= m_lastSessionDuration;
  beginRunning(std::exchange(m_lastSessionDuration, Duration(0)));
  m_startedAt = m_lastSessionStartedAt.value_or(m_deps.clock.now());
  m_lastSessionStartedAt.reset();
  const bool offline = m_deps.recorder.reopenEnded();
  startRunningStretch();
  notifyChanged();
  if (offline) co_await m_deps.recorder.save();
}

QCoro::Task<> TrackerProvider::submitTimesheet() {
  if (m_status != TimerStatus::completed) co_return;
  // The id is forgotten before the request goes: a session started while it is on its way keeps its own id.
  const std::optional<QString> id = std::exchange(m_timeLogId, std::nullopt);
  m_status = TimerStatus::idle;
  m_lastSessionDuration = Duration(0);
  m_lastSessionStartedAt.reset();
  m_project.reset();
  m_deps.sampler.newSession();
  m_deps.recorder.forgetEnded();
  ++m_transitions;
  m_sessionStorage.clear();
  notifyChanged();
  // A submitted time log takes no more samples: the submission goes after what the outbox still holds of it.
  if (id) co_await m_deps.outbox.close(*id, false, true);
}

QCoro::Task<> TrackerProvider::endForSignOut() {
  const QPointer<TrackerProvider> self(this);
  co_await end();
  if (!self) co_return;
  co_await m_deps.outbox.sendWithin(kSignOutWait);
  if (!self) co_return;
  m_status = TimerStatus::idle;
  m_timeLogId.reset();
  m_project.reset();
  m_startedAt.reset();
  m_todayCompleted = Duration(0);
  m_lastSessionDuration = Duration(0);
  m_lastSessionStartedAt.reset();
  m_deps.sampler.newSession();
  m_deps.recorder.forgetEnded();
  // The banner offered this user's open time log; the next person's is offered from their own live record.
  m_deps.unended.dismiss();
  ++m_transitions;
  notifyChanged();
}

QCoro::Task<> TrackerProvider::trySync() {
  m_deps.outbox.sendSoon();
  if (!mayReplay()) co_return;
  const QPointer<TrackerProvider> self(this);
  if (!co_await m_deps.connectivity.isOnline()) co_return;
  // A session may have started while the answer was on its way; its record is recording, not left over.
  if (!self || !mayReplay()) co_return;
  co_await m_deps.offlineStore.markRecordingAsPending();
  if (!self || !mayReplay() || !m_deps.offlineStore.hasPending()) co_return;
  co_await m_deps.sync.syncAll();
}

bool TrackerProvider::mayStop() const {
  const bool running = m_status == TimerStatus::active || m_status == TimerStatus::paused;
  return !running && !m_isStarting && !m_deps.sync.isSyncing() && !m_deps.unended.isBusy();
}

bool TrackerProvider::mayReplay() const {
  return mayStop() && !m_deps.unended.isOffered();
}

void TrackerProvider::holdStopsWhileBusy() {
  m_deps.outbox.holdStops(!mayStop());
}

quint64 TrackerProvider::beginRunning(Duration tracked) {
  m_status = TimerStatus::active;
  m_tracked.resumeFrom(tracked);
  return ++m_transitions;
}

void TrackerProvider::startRunningStretch() {
  m_ticker = m_deps.timers.periodic(std::chrono::seconds(1), [this] { onTick(); });
  m_deps.sampler.startStretch(m_timeLogId);
  saveLiveSession();
}

void TrackerProvider::onTick() {
  const qint64 wholeSeconds = duration_cast<Seconds>(elapsed()).count();
  if (wholeSeconds % 5 == 0) saveLiveSession();
  notifyChanged();
}

void TrackerProvider::stopRunningStretch() {
  m_ticker.reset();
  m_deps.sampler.stopStretch();
}

void TrackerProvider::saveLiveSession() {
  if (std::optional<LiveSession> live = liveSession()) m_sessionStorage.save(std::move(*live));
}

std::optional<LiveSession> TrackerProvider::liveSession() const {
  if (!m_startedAt) return std::nullopt;
  LiveSession live;
  live.timeLogId = m_timeLogId;
  if (m_project) {
    live.projectId = m_project->id;
    live.projectName = m_project->name;
  }
  live.startedAt = *m_startedAt;
  live.elapsedSeconds = duration_cast<Seconds>(elapsed()).count();
  live.savedAt = m_deps.clock.now();
  return live;
}

QCoro::Task<> TrackerProvider::purgeScreenshotFolder() {
  // Every file a stored value names stays: those the outbox and the offline sessions wait to send, and those of work
  // set aside for another account or as unreadable, which only their owner's sign-in or a person may take up.
  QSet<QString> named;
  for (const QString& text : m_deps.storage.texts()) named += ScreenshotFolder::namesIn(text);
  co_await m_deps.screenshots.purge(named);
}

}  // namespace vantrel
