#include "recording_unavailable_notice.h"

#include <algorithm>

namespace vantrel {
namespace {

using Limit = RecordingLimits::Limit;
using What = RecordingLimits::What;

QString titleFor(const QList<Limit>& limits) {
  const auto off = [&limits](What what) {
    return std::any_of(limits.begin(), limits.end(),
                       [what](const Limit& limit) { return limit.what == what && limit.off; });
  };
  if (off(What::Screenshots) && off(What::Activity)) {
    return QStringLiteral("Activity and screenshots can't be recorded in this session");
  }
  if (limits.size() > 1) return QStringLiteral("This desktop limits what Vantrel records");
  const Limit& limit = limits.first();
  switch (limit.what) {
    case What::Screenshots:
      return limit.off ? QStringLiteral("Screenshots can't be taken on this desktop")
                       : QStringLiteral("Not every screen can be captured on this desktop");
    case What::Activity:
      return limit.off ? QStringLiteral("Activity can't be measured on this desktop")
                       : QStringLiteral("Activity is measured as active time only");
    case What::ActiveApp:
      return QStringLiteral("Apps in use can't be named on this desktop");
  }
  return QStringLiteral("This desktop limits what Vantrel records");
}

}  // namespace

RecordingUnavailableNotice::RecordingUnavailableNotice(QWidget* parent)
    : WarningCard(QStringLiteral("recordingUnavailable"), QString(), QString(), parent) {
  setObjectName(QStringLiteral("recordingUnavailableNotice"));
  setVisible(false);
}

void RecordingUnavailableNotice::showLimits(const QList<Limit>& limits, bool briefly) {
  setVisible(!limits.isEmpty());
  if (limits.isEmpty() || (limits == m_shown && briefly == m_briefly)) return;
  m_shown = limits;
  m_briefly = briefly;
  setTitle(titleFor(limits));
  QStringList lines{QStringLiteral("Your time is still tracked.")};
  for (const Limit& limit : limits) lines << limit.notice;
  const QString whole = lines.join(u'\n');
  setText(briefly ? QString() : whole);
  // Said in full to a screen reader, however little room the card has on screen.
  setAccessibleDescription(whole);
}

}  // namespace vantrel
