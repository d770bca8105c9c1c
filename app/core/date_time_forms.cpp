#include "date_time_forms.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace vantrel {
namespace {

// Qt keeps milliseconds, so the microsecond digits that the forms add only when non-zero never
// appear in what this app writes; the parser still accepts them.
QString fields(const QDateTime& value, QChar separator) {
  return value.toString(u"yyyy-MM-dd" % QString(separator) % u"HH:mm:ss.zzz");
}

}  // namespace

QString DateTimeForms::local(const QDateTime& instant) {
  return fields(instant.toLocalTime(), u'T');
}

QString DateTimeForms::utc(const QDateTime& instant) {
  return fields(instant.toUTC(), u'T') % u'Z';
}

QString DateTimeForms::upload(const QDateTime& instant) {
  return fields(instant.toLocalTime(), u' ');
}

std::optional<QDateTime> DateTimeForms::parse(const QString& text) {
  static const QRegularExpression pattern(
      QStringLiteral(
          R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$)"),
      QRegularExpression::CaseInsensitiveOption);
  const auto match = pattern.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;

  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  const QString fraction = match.captured(7);
  const int millis = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, u'0').toInt();
  const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), millis);
  if (!date.isValid() || !time.isValid()) return std::nullopt;

  const QString zone = match.captured(8);
  if (zone.isEmpty()) {
    QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    return local;
  }
  int offsetSeconds = 0;
  if (zone.compare(u"Z", Qt::CaseInsensitive) != 0) {
    const QString digits = zone.mid(1).remove(u':');
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59) return std::nullopt;
    offsetSeconds = (zone.startsWith(u'-') ? -1 : 1) * (hours * 3600 + minutes * 60);
  }
  return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

}  // namespace vantrel
