#include "slept_notice.h"

#include "tracking/session_texts.h"
#include "tracking/sleep_pause.h"

#include <QStringBuilder>

namespace vantrel {

SleptNotice::SleptNotice(const SleepPause& sleepPause, QWidget* parent)
    : WarningCard(
          QStringLiteral("sleptNotice"), QString(),
          QStringLiteral("Tracking paused while it slept, so that time isn't counted. Resume when you're back."),
          parent),
      m_sleepPause(sleepPause) {
  connect(&m_sleepPause, &SleepPause::changed, this, &SleptNotice::render);
  render();
}

void SleptNotice::render() {
  const std::optional<std::chrono::milliseconds>& slept = m_sleepPause.slept();
  if (slept) setTitle(u"Your computer slept for " % SessionTexts::slept(*slept));
  setVisible(slept.has_value());
}

}  // namespace vantrel
