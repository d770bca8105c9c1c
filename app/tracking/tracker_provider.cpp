#include "tracker_provider.h"

#include "account/user_service.h"
#include "active_app_service.h"
#include "connectivity_service.h"
#include "core/clock.h"
#include "core/error_reporting.h"
#include "core/logger.h"
#include "device_timezone.h"
#include "input_monitor_service.h"
#include "projects_api.h"
#include "screenshot_service.h"
#include "session_texts.h"
#include "sync_manager.h"
#include "unended_session.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("TrackerProvider");
const QString kCouldNotLoadProjects = QStringLiteral("Could not load projects");

using std::chrono::duration_cast;

void logFailure(const QString& what, const StepFailure& failure) {
  log(kTag, what % failure.error(), failure.error(), failure.trace());
}

}  // namespace

TrackerProvider::TrackerProvider(Deps deps, QObject* parent)
    : StateHolder(parent),
      m_deps(deps),
      m_projectCache(deps.storage),
      m_sessionStorage(deps.storage, deps.clock),
      m_outbox(deps.storage, deps.clock, deps.trackingApi),
      m_offlineStore(deps.storage, deps.clock),
      m_tracked(deps.clock) {
  connect(&m_deps.connectivity, &ConnectivityService::onlineChanged, this, [this](bool online) {
    if (online) trySync();
  });
  connect(&m_deps.inputMonitor, &InputMonitorService::unavailable, this, &TrackerProvider::recordingRefused);
  connect(&m_deps.screenshots, &ScreenshotService::unavailable, this, &TrackerProvider::recordingRefused);
}

TrackerProvider::~TrackerProvider() = default;

// --- Projects

QList<Project> TrackerProvider::filteredProjects() const {
  if (m_searchQuery.trimmed().isEmpty()) return m_projects;
  // Only a blank text is trimmed: a leading space is part of what the user looks for ("App" vs " App").
  const QString needle = m_searchQuery.toLower();
  QList<Project> matches;
  for (const Project& project : m_projects) {
    if (project.name.value_or(QString()).toLower().contains(needle)) matches << project;
  }
  return matches;
}

QCoro::Task<> TrackerProvider::fetchProjects() {
  m_projectsLoading = true;
  m_projectsError.reset();
  notifyChanged();
  if (co_await m_deps.connectivity.isOnline()) {
    const auto loaded = co_await attempt(loadProjectsFromService());
    if (!loaded) {
      logFailure(QStringLiteral("fetchProjects failed: "), loaded);
      const QList<Project> cached = m_projectCache.load();
      // An empty cache keeps the list on display as it was: it is still better than nothing.
      if (cached.isEmpty()) {
        m_projectsError = kCouldNotLoadProjects;
      } else {
        m_projects = cached;
        m_projectsError.reset();
      }
    }
  } else {
    m_projects = m_projectCache.load();
    m_projectsError = m_projects.isEmpty() ? std::optional(kCouldNotLoadProjects) : std::nullopt;
  }
  m_projectsLoading = false;
  m_projectsLoaded = true;
  notifyChanged();
}

QCoro::Task<> TrackerProvider::loadProjectsFromService() {
  const ProjectListEnvelope envelope = co_await m_deps.projectsApi.list();
  m_projects = envelope.data ? envelope.data->projects : QList<Project>();
  m_projectsError.reset();
  co_await m_projectCache.save(m_projects);
  if (m_selectedProject) {
    const auto stillAssigned = std::any_of(m_projects.begin(), m_projects.end(), [this](const Project& project) {
      return project.id == m_selectedProject->id;
    });
    if (!stillAssigned) m_selectedProject.reset();
  }
}

void TrackerProvider::selectProject(const Project& project) {
  m_selectedProject = project;
  notifyChanged();
}

void TrackerProvider::setSearchQuery(const QString& text) {
  m_searchQuery = text;
  notifyChanged();
}

// --- The session

QCoro::Task<> TrackerProvider::start() {
  if (m_status == TimerStatus::active || m_status == TimerStatus::paused) co_return;
  // A second start while the first is on its way would open a second time log.
  if (m_isStarting) co_return;
  if (!m_selectedProject || m_selectedProject->id.value_or(QString()).isEmpty()) {
    setError(QStringLiteral("Select a project before you start tracking"));
    co_return;
  }
  if (m_deps.sync.isSyncing()) {
    setError(QStringLiteral("Syncing earlier offline work — try again in a moment"));
    co_return;
  }
  // The project is taken now: the user may pick another one while the start is on its way.
  const Project project = *m_selectedProject;
  m_isStarting = true;
  notifyChanged();

  co_await purgeScreenshotFolder();
  const bool online = co_await m_deps.connectivity.isOnline();
  if (m_deps.sync.isSyncing()) {
    // A replay began while this start waited: its stop would close the time log this start opens.
    setError(QStringLiteral("Syncing earlier offline work — try again in a moment"));
  } else if (online) {
    const auto started = co_await attempt(openOnlineSession(*project.id));
    if (!started) startFailed(started);
  } else {
    const auto started = co_await attempt(startOfflineSession(project));
    if (!started) startFailed(started);
  }

  m_isStarting = false;
  notifyChanged();
}

QCoro::Task<> TrackerProvider::openOnlineSession(QString projectId) {
  const TimeLogEnvelope envelope = co_await m_deps.trackingApi.start(std::move(projectId));
  const std::optional<TimeLog> timeLog = envelope.data ? envelope.data->timeLog : std::nullopt;
  m_timeLogId = timeLog ? timeLog->id : std::nullopt;
  m_startedAt = timeLog && timeLog->startedAt ? timeLog->startedAt->toLocalTime() : m_deps.clock.now();
  m_sessionScreenshots.clear();
  m_lastScreenshotAt.reset();
  const quint64 session = beginRunning(Duration(0));
  notifyChanged();

  co_await refreshScreenshotInterval();
  // Paused or ended while the profile was on its way: that action has set the timers as they must be.
  if (m_transitions != session) co_return;
  startRunningStretch();
}

void TrackerProvider::startFailed(const StepFailure& failure) {
  logFailure(QStringLiteral("start tracking failed: "), failure);
  if (const auto unended = unendedTimeLogOf(failure)) {
    m_hasUnendedSession = true;
    m_unendedTimeLogId = unended;
    return;
  }
  setError(QStringLiteral("Could not start tracking"));
}

QCoro::Task<> TrackerProvider::pause() {
  if (m_status != TimerStatus::active) co_return;
  stopSessionTimers();
  m_tracked.pause();
  m_status = TimerStatus::paused;
  ++m_transitions;
  saveLiveSession();
  notifyChanged();
  const auto sent = co_await attempt(m_deps.trackingApi.pause());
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
  stopSessionTimers();
  const Duration duration = m_tracked.reset();
  m_lastSessionDuration = duration;
  m_lastSessionStartedAt = m_startedAt;
  m_todayCompleted += duration;
  m_status = TimerStatus::completed;
  m_startedAt.reset();
  m_lastScreenshotAt.reset();
  ++m_transitions;
  if (m_offlineSession) {
    co_await endOfflineSession(duration_cast<Seconds>(duration).count());
    co_return;
  }
  m_endedOfflineProject.reset();
  removeLiveSession();
  notifyChanged();
  const auto sent = co_await attempt(m_deps.trackingApi.stop());
  if (!sent) logFailure(QStringLiteral("stop tracking failed: "), sent);
}

QCoro::Task<> TrackerProvider::endOfflineSession(qint64 elapsedSeconds) {
  // The live record stays: it is overwritten by the next session, or removed by the timesheet's submission.
  SessionRecord ended = *std::exchange(m_offlineSession, std::nullopt);
  ended.endedAt = m_deps.clock.now();
  ended.elapsedSeconds = elapsedSeconds;
  ended.status = SessionRecord::kPendingSync;
  Project project;
  project.id = ended.projectId;
  project.name = ended.projectName;
  m_endedOfflineProject = project;
  const QPointer<TrackerProvider> self(this);
  co_await m_offlineStore.upsert(std::move(ended));
  if (!self) co_return;
  notifyChanged();
  startDetached(trySync(), kTag);
}

QCoro::Task<> TrackerProvider::resumeAfterDayComplete() {
  if (m_status != TimerStatus::completed) co_return;
  m_todayCompleted -= m_lastSessionDuration;
  beginRunning(std::exchange(m_lastSessionDuration, Duration(0)));
  m_startedAt = m_lastSessionStartedAt.value_or(m_deps.clock.now());
  m_lastSessionStartedAt.reset();
  // The ended record may be on its way to the service already: what follows is kept in a record of its own.
  if (m_endedOfflineProject) m_offlineSession = newOfflineRecord(*std::exchange(m_endedOfflineProject, std::nullopt));
  startRunningStretch();
  notifyChanged();
  if (m_offlineSession) co_await m_offlineStore.upsert(*m_offlineSession);
}

QCoro::Task<> TrackerProvider::submitTimesheet() {
  if (m_status != TimerStatus::completed) co_return;
  // The id is forgotten before the request goes: a session started while it is on its way keeps its own id.
  const std::optional<QString> id = std::exchange(m_timeLogId, std::nullopt);
  m_status = TimerStatus::idle;
  m_lastSessionDuration = Duration(0);
  m_lastSessionStartedAt.reset();
  m_sessionScreenshots.clear();
  m_endedOfflineProject.reset();
  ++m_transitions;
  removeLiveSession();
  notifyChanged();
  if (!id) co_return;
  // A submitted time log takes no more samples: what the service failed to take of it earlier goes first, or the
  // service would refuse it afterwards and it would be lost.
  const QPointer<TrackerProvider> self(this);
  co_await m_outbox.sendAllWhenFree();
  if (!self) co_return;
  const auto sent = co_await attempt(m_deps.trackingApi.submit(*id));
  if (!sent) logFailure(QStringLiteral("submit timesheet failed: "), sent);
}

void TrackerProvider::dismissUnendedSession() {
  if (!m_hasUnendedSession) return;
  m_hasUnendedSession = false;
  m_unendedTimeLogId.reset();
  notifyChanged();
}

QCoro::Task<> TrackerProvider::resumeUnendedSession() {
  const std::optional<QString> id = m_unendedTimeLogId;
  m_hasUnendedSession = false;
  m_unendedActionBusy = true;
  notifyChanged();
  const auto sent = co_await attempt(m_deps.trackingApi.resume());
  if (!sent) logFailure(QStringLiteral("resuming unended session failed: "), sent);

  const std::optional<LiveSession> live = m_sessionStorage.load();
  if (id && *id != u"unknown") {
    m_timeLogId = id;
  } else if (live && live->timeLogId) {
    m_timeLogId = live->timeLogId;
  }
  m_startedAt = live ? live->startedAt : m_deps.clock.now();
  if (!m_selectedProject && live && live->projectId) {
    const auto listed = std::find_if(m_projects.begin(), m_projects.end(),
                                     [&live](const Project& project) { return project.id == live->projectId; });
    if (listed != m_projects.end()) {
      m_selectedProject = *listed;
    } else {
      Project kept;
      kept.id = live->projectId;
      kept.name = live->projectName;
      m_selectedProject = kept;
    }
  }
  m_sessionScreenshots.clear();
  m_lastScreenshotAt.reset();
  // Time after the record was saved is not added: the service's time log keeps the true time. The record is read
  // from disk: a figure no session reaches is not taken as milliseconds that overflow.
  constexpr qint64 kCenturySeconds = 100LL * 366 * 24 * 3600;
  const quint64 session = beginRunning(
      live ? Duration(Seconds(std::clamp<qint64>(live->elapsedSeconds, 0, kCenturySeconds))) : Duration(0));
  notifyChanged();

  co_await refreshScreenshotInterval();
  if (m_transitions == session) startRunningStretch();
  m_unendedActionBusy = false;
  m_unendedTimeLogId.reset();
  notifyChanged();
}

QCoro::Task<> TrackerProvider::endUnendedAndStartNew() {
  m_hasUnendedSession = false;
  m_unendedActionBusy = true;
  notifyChanged();
  const auto sent = co_await attempt(m_deps.trackingApi.stop());
  if (!sent) logFailure(QStringLiteral("ending unended session failed: "), sent);
  m_unendedTimeLogId.reset();
  m_unendedActionBusy = false;
  notifyChanged();
  co_await start();
}

QCoro::Task<> TrackerProvider::trySync() {
  if (!mayReplay()) co_return;
  const QPointer<TrackerProvider> self(this);
  if (!co_await m_deps.connectivity.isOnline()) co_return;
  // A session may have started while the answer was on its way; its record is recording, not left over.
  if (!self || !mayReplay()) co_return;
  co_await m_offlineStore.markRecordingAsPending();
  if (!self || !mayReplay() || !m_offlineStore.hasPending()) co_return;
  co_await m_deps.sync.syncAll();
}

bool TrackerProvider::mayReplay() const {
  const bool running = m_status == TimerStatus::active || m_status == TimerStatus::paused;
  return !running && !m_isStarting && !m_deps.sync.isSyncing();
}

QCoro::Task<> TrackerProvider::refreshScreenshotInterval() {
  const auto profile = co_await attempt(m_deps.userService.getMe());
  if (!profile) {
    logFailure(QStringLiteral("refresh screenshot interval failed: "), profile);
    co_return;
  }
  const std::optional<UserProfile>& user = profile->data;
  std::optional<Seconds> interval;
  if (user && user->screenshotsPerTenMinutes.value_or(0) > 0) {
    interval = Seconds(std::llround(600.0 / double(*user->screenshotsPerTenMinutes)));
  } else if (user && user->screenshotIntervalMinutes.value_or(0) > 0) {
    // A day at most: the service does not bound it, and minutes beyond that would overflow as seconds.
    interval = Seconds(std::min<qint64>(*user->screenshotIntervalMinutes, 24 * 60) * 60);
  }
  // Many captures a minute would fill the disk and the upload queue faster than anyone could look at them.
  if (interval) m_screenshotInterval = std::max(*interval, kMinScreenshotInterval);
}

quint64 TrackerProvider::beginRunning(Duration tracked) {
  m_status = TimerStatus::active;
  m_tracked.resumeFrom(tracked);
  return ++m_transitions;
}

void TrackerProvider::startRunningStretch() {
  startTicker();
  startCaptureSchedule();
  saveLiveSession();
}

void TrackerProvider::startTicker() {
  m_ticker = m_deps.timers.periodic(std::chrono::seconds(1), [this] { onTick(); });
}

void TrackerProvider::onTick() {
  const qint64 wholeSeconds = duration_cast<Seconds>(elapsed()).count();
  if (wholeSeconds % 5 == 0) saveLiveSession();
  notifyChanged();
}

void TrackerProvider::stopSessionTimers() {
  m_ticker.reset();
  m_captureTimer.reset();
  m_deps.inputMonitor.stopMonitoring();
}

void TrackerProvider::startCaptureSchedule() {
  m_deps.inputMonitor.startMonitoring();
  m_captureTimer.reset();
  startCaptureTick();
  m_captureTimer = m_deps.timers.periodic(m_screenshotInterval, [this] { startCaptureTick(); });
}

void TrackerProvider::startCaptureTick() {
  // A slow tick may still run when the next one starts; each works on its own window and files.
  startDetached(captureTick(), kTag);
}

QCoro::Task<> TrackerProvider::captureTick() {
  if (m_status != TimerStatus::active) co_return;
  const QPointer<TrackerProvider> self(this);
  // Everything of this tick belongs to the running stretch it began in: a pause, an end or a new session while it
  // waits makes what it would record belong to no session.
  const quint64 stretch = m_transitions;
  const auto stillRunning = [&] { return self && m_status == TimerStatus::active && m_transitions == stretch; };
  const std::optional<QString> timeLogId = m_timeLogId;

  const std::optional<QString> activeApp = co_await m_deps.activeApps.activeApp();
  // A pause while the name was on its way has already dropped the window's counts.
  if (!stillRunning()) co_return;
  ActivityWindow window = m_deps.inputMonitor.closeWindow(activeApp);
  // Zeros from a session that cannot count would tell the service the user sat idle: better no window at all.
  if (m_deps.inputMonitor.canCount()) {
    if (m_offlineSession) {
      co_await recordWindow(std::move(window));
    } else if (timeLogId) {
      co_await sendActivityWindow(*timeLogId, std::move(window));
    }
  }
  // No screenshot of a break.
  if (!stillRunning()) co_return;

  const QStringList files = co_await m_deps.screenshots.capture();
  if (!stillRunning()) {
    // Taken for a stretch that ended while it was on its way, it belongs to no session: gone at once, not left for
    // the next start's purge, which may be days away.
    if (self) {
      for (const QString& file : files) m_deps.screenshots.folder().remove(file);
    }
    co_return;
  }
  if (files.isEmpty()) co_return;
  const QDateTime capturedAt = m_deps.clock.now();
  m_lastScreenshotAt = capturedAt;
  const QString appText = activeApp.value_or(QStringLiteral("null"));
  for (qsizetype j = 0; j < files.size(); ++j) {
    const QString& file = files[j];
    m_sessionScreenshots << file;
    log(QString(), u"Captured screenshot " % QString::number(j + 1) % u'/' % QString::number(files.size()) % u": " %
                       file % u" (activeApp: " % appText % u')');
    if (timeLogId && !m_offlineSession) {
      ScreenshotUpload upload{*timeLogId, capturedAt, activeApp, m_deps.timezone.resolveTimezone(), file};
      startDetached(uploadScreenshot(std::move(upload)), kTag);
    }
  }
  if (m_offlineSession) co_await recordScreenshots(files, capturedAt, activeApp);
  if (self) notifyChanged();
}

QCoro::Task<> TrackerProvider::recordWindow(ActivityWindow window) {
  m_offlineSession->activities << std::move(window);
  co_await m_offlineStore.upsert(*m_offlineSession);
}

QCoro::Task<> TrackerProvider::recordScreenshots(QStringList files, QDateTime capturedAt,
                                                 std::optional<QString> activeApp) {
  const QString timezone = m_deps.timezone.resolveTimezone();
  for (qsizetype j = 0; j < files.size(); ++j) {
    ScreenshotRecord screenshot;
    screenshot.filePath = files[j];
    screenshot.capturedAt = capturedAt;
    screenshot.activeApp = activeApp;
    screenshot.timezone = timezone;
    screenshot.monitorIndex = j;
    screenshot.monitorCount = files.size();
    m_offlineSession->screenshots << std::move(screenshot);
  }
  // One write for the whole capture: a kill leaves all of its files recorded, or none (the next purge takes those).
  co_await m_offlineStore.upsert(*m_offlineSession);
}

QCoro::Task<> TrackerProvider::sendActivityWindow(QString timeLogId, ActivityWindow window) {
  QList<ActivityWindow> windows{window};
  const QPointer<TrackerProvider> self(this);
  const auto sent = co_await attempt(m_deps.trackingApi.sendActivities(timeLogId, std::move(windows)));
  if (!self) co_return;
  if (sent) {
    sendKeptSamples();
    co_return;
  }
  logFailure(QStringLiteral("submit activities failed: "), sent);
  if (SamplingOutbox::worthRetrying(sent)) m_outbox.keepWindow(timeLogId, window);
}

QCoro::Task<> TrackerProvider::uploadScreenshot(ScreenshotUpload upload) {
  const QPointer<TrackerProvider> self(this);
  const auto sent = co_await attempt(m_deps.trackingApi.uploadScreenshot(upload));
  if (sent) co_return;
  logFailure(QStringLiteral("upload screenshot failed: "), sent);
  // The service could not take it now: it goes again later.
  if (self && SamplingOutbox::worthRetrying(sent)) m_outbox.keepScreenshot(upload);
}

void TrackerProvider::sendKeptSamples() {
  if (!m_outbox.isEmpty()) startDetached(m_outbox.sendAll(), kTag);
}

void TrackerProvider::recordingRefused() {
  if (m_recordingUnavailable) return;
  m_recordingUnavailable = true;
  notifyChanged();
}

void TrackerProvider::saveLiveSession() {
  if (!m_startedAt) return;
  LiveSession live;
  live.timeLogId = m_timeLogId;
  if (m_selectedProject) {
    live.projectId = m_selectedProject->id;
    live.projectName = m_selectedProject->name;
  }
  live.startedAt = *m_startedAt;
  live.elapsedSeconds = duration_cast<Seconds>(elapsed()).count();
  live.savedAt = m_deps.clock.now();
  m_sessionStorage.save(std::move(live));
}

void TrackerProvider::removeLiveSession() {
  m_sessionStorage.clear();
}

QCoro::Task<> TrackerProvider::purgeScreenshotFolder() {
  co_await m_deps.screenshots.purge(m_outbox.files() + m_offlineStore.unuploadedFiles());
}

QCoro::Task<> TrackerProvider::startOfflineSession(Project project) {
  m_timeLogId.reset();
  m_offlineSession = newOfflineRecord(project);
  m_endedOfflineProject.reset();
  m_startedAt = m_offlineSession->startedAt;
  m_sessionScreenshots.clear();
  m_lastScreenshotAt.reset();
  beginRunning(Duration(0));
  startRunningStretch();
  co_await m_offlineStore.upsert(*m_offlineSession);
}

SessionRecord TrackerProvider::newOfflineRecord(const Project& project) const {
  SessionRecord record;
  const QDateTime now = m_deps.clock.now();
  // Two records never share an id, even when made within one clock reading: the second would replace the first.
  QSet<QString> taken;
  for (const SessionRecord& kept : m_offlineStore.loadAll()) taken.insert(kept.localId);
  qint64 micros = now.toMSecsSinceEpoch() * 1000;
  while (taken.contains(u"local_" % QString::number(micros))) ++micros;
  record.localId = u"local_" % QString::number(micros);
  record.projectId = project.id.value_or(QString());
  record.projectName = project.name;
  record.startedAt = now;
  record.status = SessionRecord::kRecording;
  return record;
}

// --- What the screens show

TrackerProvider::Duration TrackerProvider::elapsed() const {
  return m_tracked.elapsed();
}

TrackerProvider::Duration TrackerProvider::todayTotal() const {
  const bool running = m_status == TimerStatus::active || m_status == TimerStatus::paused;
  return running ? m_todayCompleted + elapsed() : m_todayCompleted;
}

QString TrackerProvider::elapsedText() const {
  return SessionTexts::clock(duration_cast<Seconds>(elapsed()));
}

QString TrackerProvider::todayText() const {
  return SessionTexts::hoursMinutes(duration_cast<Seconds>(todayTotal()));
}

QString TrackerProvider::lastSessionText() const {
  return SessionTexts::hoursMinutes(duration_cast<Seconds>(m_lastSessionDuration));
}

std::optional<QString> TrackerProvider::latestScreenshot() const {
  if (m_sessionScreenshots.isEmpty()) return std::nullopt;
  return m_sessionScreenshots.last();
}

std::optional<QString> TrackerProvider::lastScreenshotAgeText() const {
  if (!m_lastScreenshotAt) return std::nullopt;
  return SessionTexts::age(Seconds(m_lastScreenshotAt->secsTo(m_deps.clock.now())));
}

std::optional<QString> TrackerProvider::startedAtLabel() const {
  if (!m_startedAt) return std::nullopt;
  return SessionTexts::startedAt(*m_startedAt);
}

QString TrackerProvider::statusLine() const {
  switch (m_status) {
    case TimerStatus::idle:
      return QStringLiteral("Start your session");
    case TimerStatus::active:
      return startedAtLabel().value_or(QStringLiteral("Tracking session"));
    case TimerStatus::paused:
      return QStringLiteral("Timer paused");
    case TimerStatus::completed:
      return QString();
  }
  return QString();
}

}  // namespace vantrel
