#pragma once

#include "screens/widgets/screen.h"

namespace vantrel {

class AppButton;

// The screen the user works with all day. For now it holds its top bar only: the app's name and the settings
// icon; the tracker itself moves in later. Every route that ends onboarding lands here.
class HomeScreen : public Screen {
  Q_OBJECT

 public:
  explicit HomeScreen(Navigator& navigator);

 private:
  AppButton* m_settings;
};

}  // namespace vantrel
