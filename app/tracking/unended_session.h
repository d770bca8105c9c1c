#pragma once

#include "core/outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace vantrel {

class TrackingApi;

// The service refuses a start while a time log of the user is still open (a session quit without ending, a replay
// cut short), saying so in its message: "You already have an active timer (time log <id>)". What such a refusal
// names: the open time log's id in lower case, "unknown" when its message names none, or nothing when the failure
// is another one (the service's message holds no "already have" and "timer", or the service never answered).
std::optional<QString> unendedTimeLogOf(const StepFailure& failure);

// Such a time log, as the home screen's banner offers it: forget it, take it over, or stop it. The requests of the
// answers go from here; taking the session over is the tracker's.
class UnendedSession : public QObject {
  Q_OBJECT

 public:
  explicit UnendedSession(TrackingApi& api, QObject* parent = nullptr);

  bool isOffered() const { return m_timeLogId.has_value(); }
  // What the refusal named; "unknown" when it named none.
  const std::optional<QString>& timeLogId() const { return m_timeLogId; }
  // An answer is on its way: the banner's buttons wait for it.
  bool isBusy() const { return m_busy; }

  // Offers the banner when the failure is such a refusal; false for any other failure.
  bool offerIfRefused(const StepFailure& failure);
  void dismiss();
  // The banner goes and the time log runs on, at the service; gives the time log the refusal named, if it named one.
  QCoro::Task<std::optional<QString>> resume();
  // The banner goes and the time log is stopped.
  QCoro::Task<> stop();
  // The answer is done with (the session taken over, or the next start made).
  void settle();

 signals:
  void changed();

 private:
  TrackingApi& m_api;
  std::optional<QString> m_timeLogId;
  bool m_busy = false;
};

}  // namespace vantrel
