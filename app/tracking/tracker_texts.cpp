// The tracker's figures and texts for the screens, apart from its state machine.
#include "session_texts.h"
#include "tracker_provider.h"

namespace vantrel {

using std::chrono::duration_cast;

TrackerProvider::Duration TrackerProvider::elapsed() const {
  return m_tracked.elapsed();
}

TrackerProvider::Duration TrackerProvider::todayTotal() const {
  const bool running = m_status == TimerStatus::active || m_status == TimerStatus::paused;
  return running ? m_todayCompleted + elapsed() : m_todayCompleted;
}

QString TrackerProvider::elapsedText() const {
  return SessionTexts::clock(duration_cast<Seconds>(elapsed()));
}

QString TrackerProvider::todayText() const {
  return SessionTexts::hoursMinutes(duration_cast<Seconds>(todayTotal()));
}

QString TrackerProvider::lastSessionText() const {
  return SessionTexts::hoursMinutes(duration_cast<Seconds>(m_lastSessionDuration));
}

std::optional<QString> TrackerProvider::startedAtLabel() const {
  if (!m_startedAt) return std::nullopt;
  return SessionTexts::startedAt(*m_startedAt);
}

QString TrackerProvider::statusLine() const {
  switch (m_status) {
    case TimerStatus::idle:
      return QStringLiteral("Start your session");
    case TimerStatus::active:
      return startedAtLabel().value_or(QStringLiteral("Tracking session"));
    case TimerStatus::paused:
      return QStringLiteral("Timer paused");
    case TimerStatus::completed:
      return QString();
  }
  return QString();
}

}  // namespace vantrel
