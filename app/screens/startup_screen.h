#pragma once

#include "screens/widgets/screen.h"

#include <QCoroTask>

class QLabel;

namespace vantrel {

class Spinner;
class SvgPicture;

// The first screen: the logo and title, the app version and the state of the profile while the app decides
// where to go. Once on display it decides: sign-in without a stored token; otherwise, when online, the profile
// must load (or the tokens are forgotten); then home with every permission granted, else the permissions screen.
// Offline the stored token is trusted as it is.
class StartupScreen : public Screen {
  Q_OBJECT

 public:
  explicit StartupScreen(Navigator& navigator);

 protected:
  void onFirstFrame() override;

 private:
  void render();
  static QCoro::Task<> decide(StartupScreen* screen);

  SvgPicture* m_logo;
  QLabel* m_title;
  QWidget* m_titlePlace;
  QLabel* m_version;
  QLabel* m_status;
  Spinner* m_spinner;
};

}  // namespace vantrel
