#pragma once

#include "screens/widgets/screen.h"

#include <QCoroTask>

namespace vantrel {

class AppButton;

// The way in for a user who is not signed in: the app's mark, a greeting and the button that starts the
// browser sign-in. The SSO button is there for looks only.
class WelcomeScreen : public Screen {
  Q_OBJECT

 public:
  explicit WelcomeScreen(Navigator& navigator);

 private:
  void render();
  static QCoro::Task<> signIn(WelcomeScreen* screen);

  AppButton* m_signIn;
  AppButton* m_sso;
};

}  // namespace vantrel
