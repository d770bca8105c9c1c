#include "sync_manager.h"

#include "core/error_reporting.h"
#include "core/logger.h"
#include "core/outcome.h"
#include "screenshot_folder.h"
#include "send_failure.h"
#include "tracking_api.h"
#include "unended_session.h"

#include <QPointer>

#include <algorithm>

namespace vantrel {
namespace {

const QString kTag = QStringLiteral("SyncManager");

void logFailure(const QString& what, const StepFailure& failure) {
  log(kTag, what % failure.error(), failure.error(), failure.trace());
}

}  // namespace

SyncManager::SyncManager(TrackingApi& trackingApi, OfflineSessionStore& store, const ScreenshotFolder& screenshots,
                         QObject* parent)
    : QObject(parent), m_trackingApi(trackingApi), m_store(store), m_screenshots(screenshots) {}

QCoro::Task<> SyncManager::syncAll() {
  if (m_progress.isSyncing) co_return;
  const QList<SessionRecord> pending = m_store.pending();
  if (pending.isEmpty()) co_return;
  const QPointer<SyncManager> self(this);
  // The first session's figures follow at once: no screen shows a "Session 0".
  m_progress.isSyncing = true;
  m_progress.totalSessions = int(pending.size());
  m_progress.currentSessionIndex = 0;

  const auto replayed = co_await attempt(syncEach(pending));
  if (!self) co_return;
  if (!replayed) logFailure(QStringLiteral("offline sync failed: "), replayed);

  m_progress.isSyncing = false;
  m_progress.currentSessionIndex = 0;
  m_progress.totalSessions = 0;
  emit changed();
}

QCoro::Task<> SyncManager::syncEach(QList<SessionRecord> records) {
  const QPointer<SyncManager> self(this);
  for (SessionRecord& record : records) {
    ++m_progress.currentSessionIndex;
    countUploaded(record);
    m_progress.totalScreenshots = int(record.screenshots.size());
    emit changed();
    co_await syncSession(std::move(record));
    if (!self) co_return;
  }
}

QCoro::Task<> SyncManager::syncSession(SessionRecord record) {
  const QPointer<SyncManager> self(this);
  record.status = SessionRecord::kSyncing;
  co_await m_store.upsert(record);

  if (!record.serverTimeLogId) {
    const std::optional<QString> id = co_await startServerTimeLog(record.projectId);
    if (!self) co_return;
    if (!id) {
      co_await giveBack(record);
      co_return;
    }
    record.serverTimeLogId = id;
    co_await m_store.upsert(record);
  }

  for (ScreenshotRecord& screenshot : record.screenshots) {
    if (screenshot.uploaded) continue;
    // A folder that cannot be read now may hold the file still: the record waits for the next run.
    if (!m_screenshots.isReadable()) {
      log(kTag, QStringLiteral("offline screenshot upload deferred: the screenshot folder cannot be read"));
      co_await giveBack(record);
      co_return;
    }
    // A record names its files in the preferences file: only a screenshot of ours there is sent.
    if (m_screenshots.holds(screenshot.filePath)) {
      ScreenshotUpload upload{*record.serverTimeLogId, screenshot.capturedAt, screenshot.activeApp,
                              screenshot.timezone.value_or(QString()), screenshot.filePath};
      const auto sent = co_await attempt(m_trackingApi.uploadScreenshot(std::move(upload)));
      if (!self) co_return;
      if (!sent) {
        logFailure(QStringLiteral("offline screenshot upload failed: "), sent);
        co_await giveBack(record);
        co_return;
      }
    }
    // A file deleted by hand cannot be sent again: it counts as done. The next upload does not wait for this mark
    // to reach the disk: the marks are written in order, and one lost to a kill only sends a file again, which the
    // service recognises by its key.
    screenshot.uploaded = true;
    startDetached(markUploaded(record), kTag);
    countUploaded(record);
    emit changed();
  }

  if (!record.activities.isEmpty() && !record.activitiesSynced) {
    const auto sent = co_await attempt(m_trackingApi.sendActivities(*record.serverTimeLogId, record.activities));
    if (!self) co_return;
    if (!sent) {
      logFailure(QStringLiteral("offline activities submit failed: "), sent);
      co_await giveBack(record);
      co_return;
    }
    record.activitiesSynced = true;
    co_await m_store.upsert(record);
  }

  const auto stopped = co_await attempt(m_trackingApi.stop());
  if (!self) co_return;
  if (!stopped) {
    logFailure(QStringLiteral("offline session stop failed: "), stopped);
    // A stop that never arrived leaves the time log counting: the record waits, with all it has sent marked, and the
    // next run only stops it. One the service refused has nothing open to stop.
    if (SendFailure::worthRetrying(stopped)) {
      co_await giveBack(record);
      co_return;
    }
  }

  for (const ScreenshotRecord& screenshot : record.screenshots) {
    m_screenshots.remove(screenshot.filePath);
  }
  co_await m_store.remove(record.localId);
}

QCoro::Task<std::optional<QString>> SyncManager::startServerTimeLog(QString projectId) {
  const auto opened = co_await attempt(m_trackingApi.start(projectId));
  if (opened) co_return timeLogIdOf(*opened);
  logFailure(QStringLiteral("offline session start failed: "), opened);
  if (!unendedTimeLogOf(opened)) co_return std::nullopt;

  // A time log left open (a replay cut short, a session quit without ending) stands in the way: close it, open ours.
  const auto retried = co_await attempt(stopThenStart(std::move(projectId)));
  if (retried) co_return timeLogIdOf(*retried);
  logFailure(QStringLiteral("offline session start retry failed: "), retried);
  co_return std::nullopt;
}

QCoro::Task<TimeLogEnvelope> SyncManager::stopThenStart(QString projectId) {
  co_await m_trackingApi.stop();
  co_return co_await m_trackingApi.start(std::move(projectId));
}

std::optional<QString> SyncManager::timeLogIdOf(const TimeLogEnvelope& envelope) {
  if (!envelope.data || !envelope.data->timeLog) return std::nullopt;
  return envelope.data->timeLog->id;
}

QCoro::Task<> SyncManager::markUploaded(SessionRecord record) {
  co_await m_store.upsert(std::move(record));
}

QCoro::Task<> SyncManager::giveBack(SessionRecord record) {
  record.status = SessionRecord::kPendingSync;
  co_await m_store.upsert(std::move(record));
  emit changed();
}

void SyncManager::countUploaded(const SessionRecord& record) {
  m_progress.uploadedScreenshots = int(std::count_if(record.screenshots.begin(), record.screenshots.end(),
                                                     [](const ScreenshotRecord& shot) { return shot.uploaded; }));
}

}  // namespace vantrel
