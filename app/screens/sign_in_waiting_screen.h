#pragma once

#include "screen.h"

#include <QCoroTask>

class QLabel;

namespace vantrel {

class AppButton;
class WaitingDots;

// Shown while the user approves the sign-in in the browser. It polls from its first frame on and moves on by
// itself: to the signed-in screen on approval, back to the welcome screen (with the reason) otherwise.
class SignInWaitingScreen : public Screen {
  Q_OBJECT

 public:
  explicit SignInWaitingScreen(Navigator& navigator);

 protected:
  void onFirstFrame() override;

 private:
  void render();
  void cancel();
  static QCoro::Task<> waitForApproval(SignInWaitingScreen* screen);

  QLabel* m_userCode;
  WaitingDots* m_dots;
  AppButton* m_openBrowser;
  AppButton* m_cancel;
};

}  // namespace vantrel
