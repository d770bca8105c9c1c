#include "session_sampler.h"

#include "account/user_service.h"
#include "active_app_service.h"
#include "core/clock.h"
#include "core/error_reporting.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "core/timers.h"
#include "device_timezone.h"
#include "input_monitor_service.h"
#include "offline_recorder.h"
#include "recording_limits.h"
#include "sampling_outbox.h"
#include "screenshot_folder.h"
#include "screenshot_service.h"

#include <QPointer>

#include <cmath>

namespace vantrel {
namespace {

// The tracker's lines keep one tag, whichever of its parts writes them: a reader of the log filters by it.
const QString kTag = QStringLiteral("TrackerProvider");

}  // namespace

SessionSampler::SessionSampler(Deps deps, QObject* parent) : QObject(parent), m_deps(deps) {
  connect(&m_deps.outbox, &SamplingOutbox::screenshotTaken, this, &SessionSampler::screenshotTaken);
}

SessionSampler::~SessionSampler() = default;

QCoro::Task<> SessionSampler::refreshInterval() {
  const QPointer<SessionSampler> self(this);
  const auto profile = co_await attempt(m_deps.userService.getMe());
  if (!self) co_return;
  if (!profile) {
    log(kTag, u"refresh screenshot interval failed: " % profile.error(), profile.error(), profile.trace());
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
  if (interval) m_interval = std::max(*interval, kMinScreenshotInterval);
}

void SessionSampler::startStretch(std::optional<QString> timeLogId) {
  ++m_stretch;
  m_running = true;
  m_timeLogId = std::move(timeLogId);
  m_deps.inputMonitor.startMonitoring();
  // What the desktop allows may have changed since the app started (a permission given or taken back).
  startDetached(m_deps.limits.refresh(), kTag);
  startTick();
  m_schedule = m_deps.timers.periodic(m_interval, [this] { startTick(); });
}

void SessionSampler::stopStretch() {
  ++m_stretch;
  m_running = false;
  m_schedule.reset();
  m_deps.inputMonitor.stopMonitoring();
}

void SessionSampler::newSession() {
  m_screenshots.clear();
  m_lastScreenshotAt.reset();
}

void SessionSampler::startTick() {
  // A slow tick may still run when the next one starts; each works on its own window and files.
  startDetached(tick(), kTag);
}

QCoro::Task<> SessionSampler::tick() {
  if (!m_running) co_return;
  const QPointer<SessionSampler> self(this);
  // Everything of this tick belongs to the stretch it began in: a pause, an end or a new session while it waits makes
  // what it would record belong to no session.
  const quint64 stretch = m_stretch;
  const auto stillRunning = [&] { return self && m_running && m_stretch == stretch; };
  const std::optional<QString> timeLogId = m_timeLogId;
  // What an outage kept back goes now, if the service answers again.
  m_deps.outbox.sendSoon();

  const std::optional<QString> activeApp = co_await m_deps.activeApps.activeApp();
  // A pause while the name was on its way has already dropped the window's counts.
  if (!stillRunning()) co_return;
  ActivityWindow window = m_deps.inputMonitor.closeWindow(activeApp);
  // Zeros from a session that cannot count would tell the service the user sat idle: better no window at all.
  if (m_deps.inputMonitor.canCount()) {
    if (m_deps.recorder.isRecording()) {
      co_await m_deps.recorder.recordWindow(std::move(window));
    } else if (timeLogId) {
      co_await m_deps.outbox.sendWindow(*timeLogId, std::move(window));
    }
  }
  // No screenshot of a break.
  if (!stillRunning()) co_return;

  const QStringList files = co_await m_deps.screenshots.capture();
  // A capture tells what the desktop shares (one screen of several, say), which only a capture can find out.
  if (self && !files.isEmpty()) startDetached(m_deps.limits.refresh(), kTag);
  if (!stillRunning()) {
    // Taken for a stretch that ended while it was on its way, it belongs to no session: gone at once, not left for
    // the next start's purge, which may be days away.
    if (self) {
      for (const QString& file : files) m_deps.screenshots.folder().remove(file);
    }
    co_return;
  }
  if (!files.isEmpty()) co_await keepScreenshots(files, timeLogId, activeApp);
}

QCoro::Task<> SessionSampler::keepScreenshots(QStringList files, std::optional<QString> timeLogId,
                                              std::optional<QString> activeApp) {
  const QPointer<SessionSampler> self(this);
  const QDateTime capturedAt = m_deps.clock.now();
  m_lastScreenshotAt = capturedAt;
  for (const QString& file : std::as_const(m_latestTaken)) m_deps.screenshots.folder().remove(file);
  m_latestTaken.clear();
  m_latestCapture = QSet<QString>(files.begin(), files.end());
  const QString appText = activeApp.value_or(QStringLiteral("null"));
  for (qsizetype j = 0; j < files.size(); ++j) {
    m_screenshots << files[j];
    log(QString(), u"Captured screenshot " % QString::number(j + 1) % u'/' % QString::number(files.size()) % u": " %
                       files[j] % u" (activeApp: " % appText % u')');
  }
  emit changed();
  if (m_deps.recorder.isRecording()) {
    co_await m_deps.recorder.recordScreenshots(files, capturedAt, activeApp);
    co_return;
  }
  if (!timeLogId) co_return;
  const QString timezone = m_deps.timezone.resolveTimezone();
  for (const QString& file : files) {
    // Built before the await: g++ 12 destroys a braced temporary inside a co_await expression twice.
    const ScreenshotUpload upload{*timeLogId, capturedAt, activeApp, timezone, file};
    co_await m_deps.outbox.sendScreenshot(upload);
    if (!self) co_return;
  }
}

void SessionSampler::screenshotTaken(const QString& file) {
  if (m_latestCapture.contains(file)) {
    m_latestTaken.insert(file);
    return;
  }
  m_deps.screenshots.folder().remove(file);
}

}  // namespace vantrel
