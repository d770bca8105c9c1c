#pragma once

#include "core/outcome.h"
#include "core/state_holder.h"
#include "core/timers.h"
#include "offline_session_store.h"
#include "project.h"
#include "project_cache.h"
#include "sampling_outbox.h"
#include "session_record.h"
#include "session_storage.h"
#include "timer_status.h"
#include "tracked_time.h"
#include "tracking_api.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrel {

class ActiveAppService;
class Clock;
class ConnectivityService;
class DeviceTimezone;
class InputMonitorService;
class ProjectsApi;
class ScreenshotService;
class StorageService;
class SyncManager;
class UserService;

// The tracking controller: the one owner of the timer. It keeps the session's state machine (idle → active ⇄ paused
// → completed → idle), opens, pauses, resumes, stops and submits the service's time log, measures the tracked time
// on the injected clock, holds the project list and the selection, and gives the screens their figures and texts.
//
// Every operation completes normally: a failure becomes a log line, an error message (the view state) or nothing,
// as each operation says. Local state changes before a request goes out, so the screens follow a tap at once and
// a request that fails afterwards changes nothing the user sees.
class TrackerProvider : public StateHolder {
  Q_OBJECT

 public:
  using Duration = std::chrono::milliseconds;
  using Seconds = std::chrono::seconds;

  struct Deps {
    TrackingApi& trackingApi;
    ProjectsApi& projectsApi;
    UserService& userService;
    StorageService& storage;
    ConnectivityService& connectivity;
    SyncManager& sync;
    InputMonitorService& inputMonitor;
    ActiveAppService& activeApps;
    ScreenshotService& screenshots;
    DeviceTimezone& timezone;
    const Clock& clock;
    Timers& timers;
  };

  // A profile may ask for screenshots more often than this; the schedule never runs faster.
  static constexpr Seconds kMinScreenshotInterval{60};
  static constexpr Seconds kDefaultScreenshotInterval{600};

  explicit TrackerProvider(Deps deps, QObject* parent = nullptr);
  ~TrackerProvider() override;

  // --- Projects
  const QList<Project>& projects() const { return m_projects; }
  const std::optional<Project>& selectedProject() const { return m_selectedProject; }
  const QString& searchQuery() const { return m_searchQuery; }
  bool projectsLoading() const { return m_projectsLoading; }
  bool projectsLoaded() const { return m_projectsLoaded; }
  const std::optional<QString>& projectsError() const { return m_projectsError; }
  bool hasProjects() const { return !m_projects.isEmpty(); }
  // The projects whose name holds the search text, ignoring case; all of them while the text is blank.
  QList<Project> filteredProjects() const;

  // Online: the service's list (kept in the cache); on failure or offline: the cached one. Never fails.
  QCoro::Task<> fetchProjects();
  void selectProject(const Project& project);
  void setSearchQuery(const QString& text);

  // --- The session
  TimerStatus status() const { return m_status; }
  const std::optional<QString>& timeLogId() const { return m_timeLogId; }
  const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
  Duration todayCompleted() const { return m_todayCompleted; }
  Duration lastSessionDuration() const { return m_lastSessionDuration; }
  const std::optional<QDateTime>& lastSessionStartedAt() const { return m_lastSessionStartedAt; }
  Seconds screenshotInterval() const { return m_screenshotInterval; }
  const QStringList& sessionScreenshots() const { return m_sessionScreenshots; }
  const std::optional<QDateTime>& lastScreenshotAt() const { return m_lastScreenshotAt; }
  const std::optional<SessionRecord>& offlineSession() const { return m_offlineSession; }
  bool isStarting() const { return m_isStarting; }
  bool isTicking() const { return m_ticker != nullptr; }
  // Set when the service refused a start because a time log of the user is still open.
  bool hasUnendedSession() const { return m_hasUnendedSession; }
  const std::optional<QString>& unendedTimeLogId() const { return m_unendedTimeLogId; }
  bool unendedActionBusy() const { return m_unendedActionBusy; }
  // Set for the rest of the run once the desktop session refused to let input be counted or the screen be captured.
  bool recordingUnavailable() const { return m_recordingUnavailable; }

  QCoro::Task<> start();
  QCoro::Task<> pause();
  QCoro::Task<> resume();
  QCoro::Task<> end();
  // Reopens the session that just ended, locally: its time log stays the one that was stopped.
  QCoro::Task<> resumeAfterDayComplete();
  QCoro::Task<> submitTimesheet();
  // The answers to a start refused because a time log of the user is still open (quit or killed mid-session): forget
  // it, take it over with what the live record kept, or stop it and start afresh.
  void dismissUnendedSession();
  QCoro::Task<> resumeUnendedSession();
  QCoro::Task<> endUnendedAndStartNew();
  // Replays sessions recorded offline when nothing runs and the network is there.
  QCoro::Task<> trySync();

  // --- What the screens show
  // Tracked time without the pauses, up to now.
  Duration elapsed() const;
  // todayCompleted, plus the running session.
  Duration todayTotal() const;
  QString elapsedText() const;
  QString todayText() const;
  QString lastSessionText() const;
  int screenshotCount() const { return int(m_sessionScreenshots.size()); }
  std::optional<QString> latestScreenshot() const;
  std::optional<QString> lastScreenshotAgeText() const;
  std::optional<QString> startedAtLabel() const;
  QString statusLine() const;

 private:
  QCoro::Task<> loadProjectsFromService();
  QCoro::Task<> openOnlineSession(QString projectId);
  void startFailed(const StepFailure& failure);
  QCoro::Task<> refreshScreenshotInterval();
  // The session runs from now on, on top of what it had tracked before; gives the transition it is, which a step
  // that waits compares with to tell whether the user acted meanwhile.
  quint64 beginRunning(Duration tracked);
  // The running stretch's ticker and sampling; the live record saved with them.
  void startRunningStretch();
  void startTicker();
  void onTick();
  // Ends the running stretch's ticker, capture schedule and input counting.
  void stopSessionTimers();
  void startCaptureTick();
  // One sampling step: the activity window since the last one, then a screenshot of every monitor.
  QCoro::Task<> captureTick();
  QCoro::Task<> sendActivityWindow(QString timeLogId, ActivityWindow window);
  // Nothing waits for an upload: a slow one must not hold back the next tick, nor a pause.
  QCoro::Task<> uploadScreenshot(ScreenshotUpload upload);
  // What an outage kept back goes once the service answers again.
  void sendKeptSamples();
  void recordingRefused();
  // Part of every transition that the next start would need to take the session over after a restart.
  void saveLiveSession();
  void removeLiveSession();

  QCoro::Task<> purgeScreenshotFolder();
  // Counts input from now on and samples at once, then every screenshot interval.
  void startCaptureSchedule();
  // A session recorded on this computer, replayed to the service once it can be reached and nothing runs.
  QCoro::Task<> startOfflineSession(Project project);
  SessionRecord newOfflineRecord(const Project& project) const;
  // Closes the tick's window into the record being kept offline.
  QCoro::Task<> recordWindow(ActivityWindow window);
  QCoro::Task<> recordScreenshots(QStringList files, QDateTime capturedAt, std::optional<QString> activeApp);
  QCoro::Task<> endOfflineSession(qint64 elapsedSeconds);
  // A replay stops and opens time logs of the user: it must never overlap a session or a start.
  bool mayReplay() const;

  Deps m_deps;
  ProjectCache m_projectCache;
  SessionStorage m_sessionStorage;
  SamplingOutbox m_outbox;
  OfflineSessionStore m_offlineStore;

  QList<Project> m_projects;
  std::optional<Project> m_selectedProject;
  QString m_searchQuery;
  bool m_projectsLoading = false;
  bool m_projectsLoaded = false;
  std::optional<QString> m_projectsError;

  TimerStatus m_status = TimerStatus::idle;
  std::optional<QString> m_timeLogId;
  std::optional<QDateTime> m_startedAt;
  // Runs while active, and only then.
  TrackedTime m_tracked;
  Duration m_todayCompleted{0};
  Duration m_lastSessionDuration{0};
  std::optional<QDateTime> m_lastSessionStartedAt;
  Seconds m_screenshotInterval = kDefaultScreenshotInterval;
  QStringList m_sessionScreenshots;
  std::optional<QDateTime> m_lastScreenshotAt;
  std::optional<SessionRecord> m_offlineSession;
  // The project of the session that just ended when it was kept offline: reopening it goes on recording offline.
  std::optional<Project> m_endedOfflineProject;
  bool m_isStarting = false;
  bool m_hasUnendedSession = false;
  std::optional<QString> m_unendedTimeLogId;
  bool m_unendedActionBusy = false;
  bool m_recordingUnavailable = false;
  // Counts the session's transitions, so that a step that waited can tell whether the user acted meanwhile.
  quint64 m_transitions = 0;
  std::unique_ptr<TimerHandle> m_ticker;
  std::unique_ptr<TimerHandle> m_captureTimer;
};

}  // namespace vantrel
