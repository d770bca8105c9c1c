#pragma once

#include "screens/widgets/warning_card.h"

#include <QPointer>

#include <chrono>

namespace vantrel {

class SleepPause;

// Says how long the computer slept while the session stays paused for it, and sends the focus to the screen's one
// Resume button (`resume`), so that the way back to work is a key press. The card has no button of its own.
class SleptNotice : public WarningCard {
  Q_OBJECT

 public:
  SleptNotice(const SleepPause& sleepPause, QWidget* resume, QWidget* parent = nullptr);

  // "Your computer slept for 7 h 12 min", in the largest two units that say it.
  static QString title(std::chrono::milliseconds slept);

 private:
  void render();

  const SleepPause& m_sleepPause;
  QPointer<QWidget> m_resume;
};

}  // namespace vantrel
