#pragma once

#include "screens/widgets/screen.h"

namespace vantrel {

class AppButton;

// Where the settings will live; for now its title and the way back home.
class SettingsScreen : public Screen {
  Q_OBJECT

 public:
  explicit SettingsScreen(Navigator& navigator);

  AppButton* backButton() const { return m_back; }

 private:
  AppButton* m_back;
};

}  // namespace vantrel
