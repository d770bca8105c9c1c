#pragma once

#include "offline_session_store.h"
#include "sync_progress.h"
#include "time_log.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace vantrel {

class ScreenshotFolder;
class TrackingApi;

// Replays the sessions recorded offline, one after the other: opens a time log for each, uploads its screenshots,
// sends its activity windows, stops the time log, then deletes its files and its record. Every step's outcome is
// stored before the next one, so a run cut short (a kill, a failure) goes on where it stopped: no time log is opened
// twice and no screenshot sent twice.
class SyncManager : public QObject {
  Q_OBJECT

 public:
  SyncManager(TrackingApi& trackingApi, OfflineSessionStore& store, const ScreenshotFolder& screenshots,
              QObject* parent = nullptr);

  // A replay is running: no session may start until it ends.
  bool isSyncing() const { return m_progress.isSyncing; }
  const SyncProgress& progress() const { return m_progress; }

  // Replays every stored session that waits for it; returns at once when a replay already runs.
  QCoro::Task<> syncAll();

 signals:
  void changed();

 private:
  QCoro::Task<> syncEach(QList<SessionRecord> records);
  QCoro::Task<> syncSession(SessionRecord record);
  // The new time log's id; none when the service would not open one.
  QCoro::Task<std::optional<QString>> startServerTimeLog(QString projectId);
  QCoro::Task<TimeLogEnvelope> stopThenStart(QString projectId);
  static std::optional<QString> timeLogIdOf(const TimeLogEnvelope& envelope);
  QCoro::Task<> markUploaded(SessionRecord record);
  // A step failed: the record waits for the next run.
  QCoro::Task<> giveBack(SessionRecord record);
  void countUploaded(const SessionRecord& record);

  TrackingApi& m_trackingApi;
  OfflineSessionStore& m_store;
  const ScreenshotFolder& m_screenshots;
  SyncProgress m_progress;
};

}  // namespace vantrel
