#pragma once

#include "activity_window.h"
#include "tracking_api.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace vantrel {

class Clock;
class StepFailure;
class StorageService;

// What the service has not taken yet of a session's sampling: activity windows and screenshots whose request failed
// because the service was down or out of reach. They are kept under "pending_samples", so that neither an outage
// nor a restart loses them, and sent again, oldest first, once the service answers again.
//
// Every operation reads and writes the stored value itself: a sign-in of another user, which sets the value aside
// for its owner, leaves nothing of the previous user's to be sent with the new user's token, and the owner's next
// sign-in (after a sign-out, or tokens the service revoked) finds it again.
class SamplingOutbox : public QObject {
  Q_OBJECT

 public:
  static inline const QString kKey = QStringLiteral("pending_samples");
  // Days of a dead service at one window a minute; beyond it the oldest go (logged), so the store stays small.
  static constexpr qsizetype kMaxEach = 5000;

  SamplingOutbox(StorageService& storage, const Clock& clock, TrackingApi& api, QObject* parent = nullptr);

  // Whether a failed request may succeed when sent again: the service was not reached, timed out or failed itself.
  // One it refused (a 4xx other than 401, 408 and 429) would be refused again, and one whose answer could not be
  // read was taken.
  static bool worthRetrying(const StepFailure& failure);

  void keepWindow(const QString& timeLogId, const ActivityWindow& window);
  void keepScreenshot(const ScreenshotUpload& upload);
  bool isEmpty() const;
  // The files of the screenshots still to be sent, which the folder's purge must keep.
  QSet<QString> files() const;

  // Sends what is kept, oldest first, until the service fails again; what it refuses, and a screenshot whose file
  // is gone, is dropped (logged). A second call while one runs does nothing.
  QCoro::Task<> sendAll();
  // Waits for a send already on its way, then sends what is left: for a caller that must not go on before all of
  // it was tried (a submission, after which the service takes no more samples of the time log).
  QCoro::Task<> sendAllWhenFree();

 signals:
  void sendingEnded();

 private:
  struct Pending {
    QList<std::pair<QString, ActivityWindow>> windows;
    QList<ScreenshotUpload> screenshots;
  };
  Pending load() const;
  void save(const Pending& pending);
  // Drops the entry sent (or refused), found again in what is stored now: entries may have been added meanwhile.
  void removeWindow(const QString& timeLogId, const ActivityWindow& window);
  void removeScreenshot(const QString& filePath);

  StorageService& m_storage;
  const Clock& m_clock;
  TrackingApi& m_api;
  bool m_sending = false;
};

}  // namespace vantrel
