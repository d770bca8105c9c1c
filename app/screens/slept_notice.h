#pragma once

#include "screens/widgets/warning_card.h"

namespace vantrel {

class SleepPause;

// Says how long the computer slept while the session stays paused for it. The card has no button of its own: the
// screen's one Resume is the way back to work.
class SleptNotice : public WarningCard {
  Q_OBJECT

 public:
  SleptNotice(const SleepPause& sleepPause, QWidget* parent = nullptr);

 private:
  void render();

  const SleepPause& m_sleepPause;
};

}  // namespace vantrel
