#pragma once

#include <QObject>

namespace vantrel {

class TrackingApi;

// Replays sessions recorded offline; observable by the screens.
class SyncManager : public QObject {
  Q_OBJECT

 public:
  explicit SyncManager(TrackingApi& trackingApi, QObject* parent = nullptr)
      : QObject(parent), m_trackingApi(trackingApi) {}

 signals:
  void changed();

 private:
  TrackingApi& m_trackingApi;
};

}  // namespace vantrel
