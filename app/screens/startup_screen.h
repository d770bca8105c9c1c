#pragma once

#include "screen.h"

class QLabel;

namespace vantrel {

class Spinner;
class SvgPicture;

// The first screen: the logo and title, the app version and the state of the profile while the app decides
// where to go.
class StartupScreen : public Screen {
  Q_OBJECT

 public:
  explicit StartupScreen(Navigator& navigator);

 private:
  void render();

  SvgPicture* m_logo;
  QLabel* m_title;
  QLabel* m_version;
  QLabel* m_status;
  Spinner* m_spinner;
};

}  // namespace vantrel
