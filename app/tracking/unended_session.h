#pragma once

#include "core/outcome.h"
#include "live_session.h"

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

// Such a time log, as the home screen's banner offers it: forget it, take it over, or stop it. It is offered when a
// start is refused so, and as soon as the app finds the live record of a session it never ended (killed, crashed, the
// machine restarted), before the service counts more hours of it. The requests of the answers go from here; taking
// the session over is the tracker's.
class UnendedSession : public QObject {
  Q_OBJECT

 public:
  explicit UnendedSession(TrackingApi& api, QObject* parent = nullptr);

  bool isOffered() const { return m_timeLogId.has_value(); }
  // What the refusal named; "unknown" when it named none.
  const std::optional<QString>& timeLogId() const { return m_timeLogId; }
  // The live record of the time log, when the record is that time log's: the banner names its project and start.
  const std::optional<LiveSession>& record() const { return m_record; }
  // Found from the live record, not by a refused start: the user asked for no new session, so ending it starts none.
  bool foundAtStart() const { return m_foundAtStart; }
  // An answer is on its way: the banner's buttons wait for it.
  bool isBusy() const { return m_busy; }

  // Offers the banner when the failure is such a refusal, with the live record `kept` when it is the named time
  // log's; false for any other failure.
  bool offerIfRefused(const StepFailure& failure, const std::optional<LiveSession>& kept);
  // Offers the banner for the time log of a live record that no session of this run has ended.
  void offerLeft(const LiveSession& record);
  void dismiss();
  // The banner goes and the time log runs on, at the service; gives the time log the banner offered, if it is known.
  QCoro::Task<std::optional<QString>> resume();
  // The banner goes and the session is the caller's to end; gives the time log the banner offered, if it is known.
  std::optional<QString> takeOver();
  // The banner goes and the time log is stopped.
  QCoro::Task<> stop();
  // The answer is done with (the session taken over, or the next start made).
  void settle();

 signals:
  void changed();

 private:
  TrackingApi& m_api;
  std::optional<QString> m_timeLogId;
  std::optional<LiveSession> m_record;
  bool m_foundAtStart = false;
  bool m_busy = false;
};

}  // namespace vantrel
