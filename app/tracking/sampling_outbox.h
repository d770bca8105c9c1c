#pragma once

#include "activity_window.h"
#include "tracking_api.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include <optional>

namespace vantrel {

class Clock;
class StepFailure;
class StorageService;
class TimerHandle;
class Timers;

// Everything a session sends the service that must not be lost: its activity windows and screenshots, then the stop
// and the submission of its time log. Each is written under "pending_samples" before its request goes, and leaves only
// once the service has taken it (or refused it for good), so neither an outage nor a kill loses one; a resend of one
// the service took but whose answer was lost is harmless (the Idempotency-Key). They go one at a time: stops first (a
// time log counts until stopped, and a stopped one still takes samples), then windows and screenshots, oldest first,
// then submissions, so a time log is submitted only after its own samples.
//
// A stop names no time log: the service stops the user's open one. So stops are held while another session runs,
// starts or replays (holdStops), and a start the service accepted drops them: it had no time log open.
//
// A round of sending ends at the first failure the service may get over; the next starts when asked (a new sample,
// connectivity back, the app's start, every tick), and on its own a while after such a failure, so that what waits
// goes when no session ticks (a stop after End). Every operation reads and writes the stored value itself: a
// sign-in of another user, which sets the value aside for its owner, leaves nothing of the previous user's to be sent
// with the new user's token, and the owner's next sign-in finds it again.
class SamplingOutbox : public QObject {
  Q_OBJECT

 public:
  static inline const QString kKey = QStringLiteral("pending_samples");
  // Days of a dead service at one window a minute; beyond it the oldest go (logged), so the store stays small.
  static constexpr qsizetype kMaxEach = 5000;
  // After a round the service failed, the next one; longer than a request's time-out, so that a round never overlaps
  // the wait of the one before.
  static constexpr std::chrono::seconds kRetryAfter{15};

  SamplingOutbox(StorageService& storage, const Clock& clock, Timers& timers, TrackingApi& api,
                 QObject* parent = nullptr);
  ~SamplingOutbox() override;

  // Each is kept first (true when the preferences file holding it was written), then a round is started.
  QCoro::Task<bool> sendWindow(QString timeLogId, ActivityWindow window);
  QCoro::Task<bool> sendScreenshot(ScreenshotUpload upload);
  // The time log is to be stopped, or submitted, or both: one entry per time log.
  QCoro::Task<bool> close(QString timeLogId, bool stop, bool submit);
  void holdStops(bool held);
  QCoro::Task<> dropStops();

  // Starts a round unless one runs or nothing waits.
  void sendSoon();
  // Starts a round, and waits until it is over (everything sent, or the service failing), at most `bound`: for a
  // caller that must not go on before it (a sign-out, after which nothing could be sent with this user's token).
  QCoro::Task<> sendWithin(std::chrono::milliseconds bound);
  // Sends what is kept until the service fails again; what it refuses, and a screenshot whose file is gone, is
  // dropped (logged). A second call while one runs does nothing.
  QCoro::Task<> sendAll();

  // As last read or written (the screens ask every second): the windows and screenshots waiting, and the time logs
  // whose stop, or whose submission, waits.
  int waitingSamples() const { return m_waiting.samples; }
  int waitingStops() const { return m_waiting.stops; }
  int waitingSubmissions() const { return m_waiting.submissions; }
  bool isSending() const { return m_sending; }
  // Why the last round left something behind: "Vantrel can't be reached" and the like; none once the service takes
  // them again.
  const std::optional<QString>& holdup() const { return m_holdup; }

 signals:
  // What waits, or why, changed.
  void changed();
  // The service has the screenshot: its file is no longer needed for sending.
  void screenshotTaken(QString filePath);
  void roundEnded();
  // The service refused a closing for good: the user must hear of it, it is not done.
  void closingRefused(QString message);

 private:
  struct Closing {
    QString timeLogId;
    bool stop = false;
    bool submit = false;
  };
  struct Pending {
    QList<std::pair<QString, ActivityWindow>> windows;
    QList<ScreenshotUpload> screenshots;
    QList<Closing> closings;
  };
  Pending load() const;
  void count(const Pending& pending) const;
  // Not a coroutine: the value is built and stored before it returns.
  QCoro::Task<bool> save(const Pending& pending);
  // Sends the oldest entry: false when the round must end (nothing left, or a failure worth a later try).
  QCoro::Task<bool> sendOldest();
  // Drops the entry sent (or refused), found again in what is stored now: entries may have been added meanwhile.
  QCoro::Task<> removeWindow(QString timeLogId, ActivityWindow window);
  QCoro::Task<> removeScreenshot(QString filePath);
  // What of the closing was done: its stop, or the whole of it.
  QCoro::Task<> closed(QString timeLogId, bool submitted);
  // True when the round goes on: sent, or refused for good (then dropped with `what` in the log).
  bool goesOn(const StepFailure& failure, const QString& what);

  StorageService& m_storage;
  const Clock& m_clock;
  Timers& m_timers;
  TrackingApi& m_api;
  // Set while something waits after a round the service failed.
  std::unique_ptr<TimerHandle> m_retry;
  bool m_sending = false;
  bool m_sendAgain = false;
  bool m_stopsHeld = false;
  struct Waiting {
    int samples = 0;
    int stops = 0;
    int submissions = 0;
  };
  mutable Waiting m_waiting;
  std::optional<QString> m_holdup;
  // Whether the failure that holds them up may pass by itself, so that a round a while later is worth it.
  bool m_retryByItself = true;
};

}  // namespace vantrel
