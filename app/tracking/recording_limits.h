#pragma once

#include "channels/method_channel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace vantrel {

class Timers;

// What this desktop does not let the app record, as the native side tells it, so that the home screen and the
// monitoring disclosure say it plainly instead of the service seeing an idle employee. Asked once a session starts
// and again whenever a recording channel refuses; a channel's refusal also counts at once, in its own words.
class RecordingLimits : public QObject {
  Q_OBJECT

 public:
  enum class What { Screenshots, Activity, ActiveApp };
  struct Limit {
    What what;
    // Not recorded at all; otherwise recorded in part (activity as active time only).
    bool off;
    // Says what is missing, why, and what the user can do, in words fit to show.
    QString notice;
    bool operator==(const Limit&) const = default;
  };

  RecordingLimits(channels::Messenger& messenger, Timers& timers, QObject* parent = nullptr);

  // Asks the native side afresh; a platform without the question has no limits to tell.
  QCoro::Task<> refresh();
  // A channel answered that this desktop cannot serve it.
  void refused(What what, const QString& notice);
  // The channel served it again: a refusal that said it would try again no longer holds.
  void recorded(What what);

  // In the order of What, at most one each.
  QList<Limit> limits() const;
  const Limit* find(What what) const;
  bool isOff(What what) const;

 signals:
  void changed();

 private:
  void update(QList<Limit> told);

  channels::MethodChannel m_channel;
  Timers& m_timers;
  QList<Limit> m_told;
  QList<Limit> m_refused;
};

}  // namespace vantrel
