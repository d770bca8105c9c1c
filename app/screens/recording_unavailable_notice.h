#pragma once

#include "screens/widgets/warning_card.h"

namespace vantrel {

// Says that this desktop session lets the app neither count input nor capture the screen, so that nobody takes the
// empty activity and the missing screenshots for a quiet hour. The time itself is still tracked.
class RecordingUnavailableNotice : public WarningCard {
  Q_OBJECT

 public:
  explicit RecordingUnavailableNotice(QWidget* parent = nullptr);
};

}  // namespace vantrel
