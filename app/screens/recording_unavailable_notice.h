#pragma once

#include "screens/widgets/warning_card.h"
#include "tracking/recording_limits.h"

namespace vantrel {

// Says what this desktop does not let the app record, why, and what the user can do, so that nobody takes the
// empty activity and the missing screenshots for a quiet hour. The time itself is still tracked. Hidden when
// everything is recorded.
class RecordingUnavailableNotice : public WarningCard {
  Q_OBJECT

 public:
  explicit RecordingUnavailableNotice(QWidget* parent = nullptr);

  // `briefly`: the title alone, where the screen has room for no more (the screenshot panel beside it); the whole
  // text is shown before a session starts.
  void showLimits(const QList<RecordingLimits::Limit>& limits, bool briefly);

 private:
  // What is shown: the home screen renders every second, and a screen reader hears of each new description.
  QList<RecordingLimits::Limit> m_shown;
  bool m_briefly = false;
};

}  // namespace vantrel
