#pragma once

#include "screens/widgets/warning_card.h"

#include <functional>

namespace vantrel {

class AppButton;

// Shown when a time log of the user is still open (the app was quit or killed during a session), found by a refused
// start or from the session's live record at start: take that session over, end it (and start afresh, after a
// refused start), or close the banner.
class UnendedSessionBanner : public WarningCard {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> dismiss;
    std::function<void()> resume;
    std::function<void()> end;
  };

  UnendedSessionBanner(Actions actions, QWidget* parent = nullptr);

  // What it says of the session, and whether ending it starts a new one.
  void show(const QString& text, bool endStartsNew);
  // While one of its actions runs: every control is disabled and "Resume" spins.
  void setBusy(bool busy);

 private:
  AppButton* m_close;
  AppButton* m_resume;
  AppButton* m_end;
};

}  // namespace vantrel
