#pragma once

#include "screens/widgets/screen.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class AppButton;
class CopyableText;
class Paragraph;
class SvgPicture;
class TimerHandle;
class WaitingDots;

// Shown while the user approves the sign-in in the browser. It polls from its first frame on and moves on by
// itself: to the signed-in screen on approval, back to the welcome screen (with the reason) otherwise.
//
// Where no browser could be opened (a remote session, a desktop without one) it says so and shows the address to
// open by hand, with the code, each ready to copy.
class SignInWaitingScreen : public Screen {
  Q_OBJECT

 public:
  // How long polls must have failed in a row before the screen admits that the service is out of reach.
  static constexpr std::chrono::seconds kUnreachableNoticeAfter{30};

  explicit SignInWaitingScreen(Navigator& navigator);
  ~SignInWaitingScreen() override;

 protected:
  void onFirstFrame() override;

 private:
  void render();
  void renderUnreachableNotice();
  void openBrowserAgain();
  void keepOpenBrowserAt(int y);
  void copyCode();
  void cancel();
  static QCoro::Task<> waitForApproval(SignInWaitingScreen* screen);

  QVBoxLayout* m_column;
  SvgPicture* m_picture;
  Paragraph* m_body;
  CopyableText* m_address;
  QLabel* m_userCode;
  AppButton* m_copyCode;
  WaitingDots* m_dots;
  QLabel* m_unreachable;
  AppButton* m_openBrowser;
  AppButton* m_cancel;
  std::unique_ptr<TimerHandle> m_unreachableCheck;
};

}  // namespace vantrel
