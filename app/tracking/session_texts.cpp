#include "session_texts.h"

#include <QLocale>
#include <QStringBuilder>

namespace vantrel {
namespace {

QString twoDigits(qint64 value) {
  return QString::number(value).rightJustified(2, u'0');
}

// "12:07 AM".
QString timeOfDay(const QTime& time) {
  const int hour = time.hour();
  const int shownHour = hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour);
  return QString::number(shownHour) % u':' % twoDigits(time.minute()) % (hour < 12 ? u" AM" : u" PM");
}

}  // namespace

QString SessionTexts::clock(Seconds elapsed) {
  const qint64 seconds = std::max<qint64>(0, elapsed.count());
  return twoDigits(seconds / 3600) % u':' % twoDigits(seconds / 60 % 60) % u':' % twoDigits(seconds % 60);
}

QString SessionTexts::hoursMinutes(Seconds duration) {
  const qint64 seconds = std::max<qint64>(0, duration.count());
  return QString::number(seconds / 3600) % u"h " % twoDigits(seconds / 60 % 60) % u'm';
}

QString SessionTexts::age(Seconds sinceCapture) {
  // A wall clock set back makes a capture look as if it were taken in the future: it is brand new.
  const qint64 seconds = std::max<qint64>(0, sinceCapture.count());
  const qint64 minutes = seconds / 60;
  if (seconds < 60) return QString::number(seconds) % u" sec ago";
  if (minutes > 59) return QString::number(minutes / 60) % u" hr ago";
  return QString::number(minutes) % u" min ago";
}

QString SessionTexts::slept(std::chrono::milliseconds length) {
  using namespace std::chrono;
  const auto totalSeconds = duration_cast<seconds>(length).count();
  if (totalSeconds < 1) return QStringLiteral("a moment");
  if (totalSeconds < 60) return QStringLiteral("%1 s").arg(totalSeconds);
  const auto totalMinutes = totalSeconds / 60;
  if (totalMinutes < 60) return QStringLiteral("%1 min").arg(totalMinutes);
  const auto totalHours = totalMinutes / 60;
  if (totalHours < 24) {
    const auto minutes = totalMinutes % 60;
    return minutes ? QStringLiteral("%1 h %2 min").arg(totalHours).arg(minutes)
                   : QStringLiteral("%1 h").arg(totalHours);
  }
  const auto hours = totalHours % 24;
  return hours ? QStringLiteral("%1 d %2 h").arg(totalHours / 24).arg(hours)
               : QStringLiteral("%1 d").arg(totalHours / 24);
}

QString SessionTexts::startedAt(const QDateTime& localStart) {
  return u"Started at " % timeOfDay(localStart.toLocalTime().time());
}

QString SessionTexts::unended(const std::optional<LiveSession>& record, bool startsNew, const QDateTime& now) {
  const QString choice =
      startsNew ? QStringLiteral("Resume it, or end it and start a new one.") : QStringLiteral("Resume it, or end it.");
  if (!record) return u"You still have a session running. " % choice;
  const QDateTime start = record->startedAt.toLocalTime();
  QString when = timeOfDay(start.time());
  if (start.date() != now.toLocalTime().date()) when += u" on " % QLocale::c().toString(start.date(), u"ddd d MMM");
  const QString session =
      record->projectName ? QString(u"Your session on " % *record->projectName) : QStringLiteral("Your session");
  return session % u", started at " % when % u", was not ended. " % choice;
}

QString SessionTexts::notSaved() {
  return QStringLiteral("This session could not be saved on this computer yet: Vantrel tries again at the next sample");
}

std::optional<QString> SessionTexts::waiting(int samples, int stops, int submissions,
                                             const std::optional<QString>& holdup) {
  if (!holdup) return std::nullopt;
  if (samples > 0) {
    return QString::number(samples) % (samples == 1 ? u" upload waiting: " : u" uploads waiting: ") % *holdup;
  }
  if (stops > 0) return u"Ending your session on Vantrel waits: " % *holdup;
  if (submissions > 0) return u"Your timesheet waits to be sent: " % *holdup;
  return std::nullopt;
}

}  // namespace vantrel
