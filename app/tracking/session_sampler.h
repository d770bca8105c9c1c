#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace vantrel {

class ActiveAppService;
class Clock;
class DeviceTimezone;
class InputMonitorService;
class OfflineRecorder;
class RecordingLimits;
class SamplingOutbox;
class ScreenshotService;
class TimerHandle;
class Timers;
class UserService;

// What a running stretch of a session samples, and where each sample goes. Input is counted from the stretch's start;
// at once, then every screenshot interval, the window since the last sample is closed and every monitor captured.
// Samples of a session kept offline go into its record; the others into the outbox, which sends them.
class SessionSampler : public QObject {
  Q_OBJECT

 public:
  using Seconds = std::chrono::seconds;

  struct Deps {
    InputMonitorService& inputMonitor;
    ActiveAppService& activeApps;
    ScreenshotService& screenshots;
    DeviceTimezone& timezone;
    UserService& userService;
    SamplingOutbox& outbox;
    OfflineRecorder& recorder;
    RecordingLimits& limits;
    const Clock& clock;
    Timers& timers;
  };

  // A profile may ask for screenshots more often than this; the schedule never runs faster.
  static constexpr Seconds kMinScreenshotInterval{60};
  static constexpr Seconds kDefaultScreenshotInterval{600};

  explicit SessionSampler(Deps deps, QObject* parent = nullptr);
  ~SessionSampler() override;

  Seconds interval() const { return m_interval; }
  // The profile's screenshot frequency; the interval stays as it was when the profile cannot be had.
  QCoro::Task<> refreshInterval();

  // Samples from now on for the time log named (none while the session is kept offline).
  void startStretch(std::optional<QString> timeLogId);
  // A sample on its way when the stretch stops belongs to no session: it is dropped, its files deleted at once.
  void stopStretch();
  // The session ended: no screenshot age to show; its screenshots are still counted.
  void sessionEnded() { m_lastScreenshotAt.reset(); }
  // A new session shows none of the last one's screenshots.
  void newSession();

  const QStringList& screenshots() const { return m_screenshots; }
  const std::optional<QDateTime>& lastScreenshotAt() const { return m_lastScreenshotAt; }

 signals:
  void changed();

 private:
  void startTick();
  // One sampling step: the activity window since the last one, then a screenshot of every monitor.
  QCoro::Task<> tick();
  QCoro::Task<> keepScreenshots(QStringList files, std::optional<QString> timeLogId, std::optional<QString> activeApp);
  // The preview keeps showing the latest capture; an earlier one's files go once the service has them.
  void screenshotTaken(const QString& file);

  Deps m_deps;
  Seconds m_interval = kDefaultScreenshotInterval;
  std::unique_ptr<TimerHandle> m_schedule;
  // Counts the stretches started and stopped: a tick that waited tells by it whether its stretch still runs.
  quint64 m_stretch = 0;
  bool m_running = false;
  std::optional<QString> m_timeLogId;
  QStringList m_screenshots;
  std::optional<QDateTime> m_lastScreenshotAt;
  QSet<QString> m_latestCapture;
  // Files of the latest capture that the service has: they go when the next capture replaces them on the preview.
  QSet<QString> m_latestTaken;
};

}  // namespace vantrel
