#pragma once

#include "screens/widgets/warning_card.h"

#include <functional>

namespace vantrel {

class AppButton;

// Shown when the service refused a start because a time log of the user is still open (the app was quit or
// killed during a session): take that session over, or end it and start afresh, or close the banner.
class UnendedSessionBanner : public WarningCard {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> dismiss;
    std::function<void()> resume;
    std::function<void()> endAndStartNew;
  };

  UnendedSessionBanner(Actions actions, QWidget* parent = nullptr);

  // While one of its actions runs: every control is disabled and "Resume" spins.
  void setBusy(bool busy);

 private:
  AppButton* m_close;
  AppButton* m_resume;
  AppButton* m_endAndStartNew;
};

}  // namespace vantrel
