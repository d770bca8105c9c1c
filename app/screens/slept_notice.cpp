#include "slept_notice.h"

#include "tracking/sleep_pause.h"

namespace vantrel {
namespace {

QString length(std::chrono::milliseconds slept) {
  using namespace std::chrono;
  const auto totalSeconds = duration_cast<seconds>(slept).count();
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

}  // namespace

SleptNotice::SleptNotice(const SleepPause& sleepPause, QWidget* parent)
    : WarningCard(
          QStringLiteral("sleptNotice"), QString(),
          QStringLiteral("Tracking paused while it slept, so that time isn't counted. Resume when you're back."),
          parent),
      m_sleepPause(sleepPause) {
  connect(&m_sleepPause, &SleepPause::changed, this, &SleptNotice::render);
  render();
}

QString SleptNotice::title(std::chrono::milliseconds slept) {
  return u"Your computer slept for " % length(slept);
}

void SleptNotice::render() {
  const std::optional<std::chrono::milliseconds>& slept = m_sleepPause.slept();
  if (slept) setTitle(title(*slept));
  setVisible(slept.has_value());
}

}  // namespace vantrel
