#pragma once

#include "screens/widgets/screen.h"

#include <QList>

class QLabel;

namespace vantrel {

class AppButton;
class PermissionCard;

// "Allow access": one card per consent, each granted on its own, and "Continue", which never waits for them.
// Shown after a sign-in and on every start while a consent is missing.
class PermissionsScreen : public Screen {
  Q_OBJECT

 public:
  explicit PermissionsScreen(Navigator& navigator);

 protected:
  void onFirstFrame() override;

 private:
  void render();
  void continueOnboarding();

  QList<PermissionCard*> m_cards;
  AppButton* m_continue;
  QLabel* m_warning;
};

}  // namespace vantrel
