#pragma once

#include "sync_progress.h"

#include <QCoroTask>
#include <QObject>

namespace vantrel {

class TrackingApi;

// Replays sessions recorded offline; observable by the screens.
class SyncManager : public QObject {
  Q_OBJECT

 public:
  explicit SyncManager(TrackingApi& trackingApi, QObject* parent = nullptr)
      : QObject(parent), m_trackingApi(trackingApi) {}

  // A replay is running: no session may start until it ends.
  bool isSyncing() const { return m_progress.isSyncing; }
  const SyncProgress& progress() const { return m_progress; }

  // Replays every stored session that waits for it. Nothing is recorded offline yet, so there is nothing to send.
  QCoro::Task<> syncAll() { co_return; }

 signals:
  void changed();

 private:
  TrackingApi& m_trackingApi;
  SyncProgress m_progress;
};

}  // namespace vantrel
