#pragma once

#include "core/outcome.h"
#include "core/state_holder.h"
#include "project.h"
#include "session_storage.h"
#include "timer_status.h"
#include "tracked_time.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrel {

class Clock;
class ConnectivityService;
class OfflineRecorder;
class OfflineSessionStore;
class AssignedProjects;
class SamplingOutbox;
class ScreenshotService;
class SessionSampler;
class StorageService;
class SyncManager;
class TimerHandle;
class Timers;
class TrackingApi;
class UnendedSession;

// The tracking controller: the one owner of the timer. It keeps the session's state machine (idle → active ⇄ paused
// → completed → idle), opens, pauses, resumes and ends the service's time log, measures the tracked time on the
// injected clock and keeps the live record a restart needs. What a running stretch samples is the sampler's; a
// session without the service is the recorder's; the project chosen is the project list's.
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
    StorageService& storage;
    ConnectivityService& connectivity;
    SyncManager& sync;
    AssignedProjects& projects;
    SessionSampler& sampler;
    OfflineRecorder& recorder;
    OfflineSessionStore& offlineStore;
    SamplingOutbox& outbox;
    UnendedSession& unended;
    ScreenshotService& screenshots;
    const Clock& clock;
    Timers& timers;
  };

  // What a start came to; the error message says why for the three that failed.
  enum class StartResult { Ignored, Started, NoProject, ReplayRunning, Unended, Failed };

  explicit TrackerProvider(Deps deps, QObject* parent = nullptr);
  ~TrackerProvider() override;

  TimerStatus status() const { return m_status; }
  const std::optional<QString>& timeLogId() const { return m_timeLogId; }
  // The project of the session running or just ended, as it was at its start.
  const std::optional<Project>& sessionProject() const { return m_project; }
  const std::optional<QDateTime>& startedAt() const { return m_startedAt; }
  Duration todayCompleted() const { return m_todayCompleted; }
  Duration lastSessionDuration() const { return m_lastSessionDuration; }
  const std::optional<QDateTime>& lastSessionStartedAt() const { return m_lastSessionStartedAt; }
  bool isStarting() const { return m_isStarting; }
  bool isTicking() const { return m_ticker != nullptr; }

  QCoro::Task<StartResult> start();
  // Nothing unless a session is active. The running stretch ends without its last `sleptUnseen` (a sleep of the
  // machine found only after it; none for the user's pause). Done once the live record is on disk and the service
  // has answered, or failed to.
  QCoro::Task<> pause(Duration sleptUnseen = Duration(0));
  QCoro::Task<> resume();
  QCoro::Task<> end();
  // Reopens the session that just ended, locally: its time log stays the one that was stopped.
  QCoro::Task<> resumeAfterDayComplete();
  QCoro::Task<> submitTimesheet();
  // When the app starts or a user signs in: the live record of a session that ran on the service and that no run
  // ended (the app was killed, crashed, the machine restarted) offers the unended-session banner at once.
  void offerLeftSession();
  // The answers to the unended-session banner: take the open time log over with what the live record kept; end it
  // (the banner found at start); or stop it and start afresh (the banner of a refused start). Each refuses while a
  // replay runs, and a replay waits for it.
  QCoro::Task<> resumeUnendedSession();
  QCoro::Task<> endUnendedSession();
  QCoro::Task<> endUnendedAndStartNew();
  // How long a sign-out waits for the outbox; what is left waits for the user's next sign-in.
  static constexpr std::chrono::seconds kSignOutWait{10};

  // Before a sign-out: ends a running session and gives its stop, with what else waits, a bounded time to go with
  // this user's token; then forgets the day, so whoever signs in next starts from an idle controller.
  QCoro::Task<> endForSignOut();
  // Sends what waits: kept samples and closings, then sessions recorded offline, when nothing runs and the network
  // is there.
  QCoro::Task<> trySync();

  // Tracked time without the pauses, up to now.
  Duration elapsed() const;
  // todayCompleted, plus the running session.
  Duration todayTotal() const;
  QString elapsedText() const;
  QString todayText() const;
  QString lastSessionText() const;
  std::optional<QString> startedAtLabel() const;
  QString statusLine() const;

 private:
  static inline const QString kReplayRunning = QStringLiteral("Syncing earlier offline work — try again in a moment");

  QCoro::Task<> openOnlineSession(Project project);
  QCoro::Task<> startOfflineSession(Project project);
  StartResult startFailed(const StepFailure& failure);
  // The session runs from now on, on top of what it had tracked before; gives the transition it is, which a step
  // that waits compares with to tell whether the user acted meanwhile.
  quint64 beginRunning(Duration tracked);
  // The running stretch's ticker and sampling; the live record saved with them.
  void startRunningStretch();
  void onTick();
  // Ends the running stretch's ticker and sampling.
  void stopRunningStretch();
  // Part of every transition that the next start would need to take the session over after a restart.
  void saveLiveSession();
  std::optional<LiveSession> liveSession() const;
  QCoro::Task<> purgeScreenshotFolder();
  // False, with the reason as the error, while the banner's answer cannot be given.
  bool mayAnswerUnended();
  // The session of the time log the banner offered runs from now, with the live record's figures when they are its
  // own; gives the transition it is.
  quint64 takeOverUnended(const std::optional<QString>& named);
  // A stop that waits, and a replay, each stop the user's open time log: neither may overlap a session, a start, a
  // replay or an answer to the banner.
  bool mayStop() const;
  // A replay also waits while the banner offers a time log: its start would stop that time log under the banner.
  bool mayReplay() const;
  void holdStopsWhileBusy();

  Deps m_deps;
  SessionStorage m_sessionStorage;

  TimerStatus m_status = TimerStatus::idle;
  std::optional<QString> m_timeLogId;
  std::optional<Project> m_project;
  std::optional<QDateTime> m_startedAt;
  // Runs while active, and only then.
  TrackedTime m_tracked;
  Duration m_todayCompleted{0};
  Duration m_lastSessionDuration{0};
  std::optional<QDateTime> m_lastSessionStartedAt;
  bool m_isStarting = false;
  // Counts the session's transitions, so that a step that waited can tell whether the user acted meanwhile.
  quint64 m_transitions = 0;
  std::unique_ptr<TimerHandle> m_ticker;
};

}  // namespace vantrel
