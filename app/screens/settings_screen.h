#pragma once

#include "screens/widgets/screen.h"

#include <QCoroTask>

class QLabel;

namespace vantrel {

class AccountCard;
class AppButton;
class SwitchRow;

// The account screen, over the home screen: who is signed in, whether the app starts at sign-in, the way out of the
// account, and the app's version.
class SettingsScreen : public Screen {
  Q_OBJECT

 public:
  static constexpr int kLogOutHeight = 50;

  explicit SettingsScreen(Navigator& navigator);

  AppButton* backButton() const { return m_back; }
  AccountCard* accountCard() const { return m_account; }
  SwitchRow* loginStartSwitch() const { return m_loginStart; }
  // Says why the last change of the switch did not take; hidden while there is nothing to say.
  QLabel* loginStartError() const { return m_loginStartError; }
  AppButton* logOutButton() const { return m_logOut; }
  QLabel* versionLabel() const { return m_version; }
  bool isLoggingOut() const { return m_loggingOut; }

 private:
  void render();
  void goBack();
  void logOut();
  static QCoro::Task<> runLogOut(SettingsScreen* screen);
  void showLoginStart();
  static QCoro::Task<> runLoginStartChange(SettingsScreen* screen, bool on);

  AppButton* m_back;
  AccountCard* m_account;
  SwitchRow* m_loginStart;
  QLabel* m_loginStartError;
  AppButton* m_logOut;
  QLabel* m_version;
  // Set for good once a log out has begun: it ends on the welcome screen, and nothing else may start meanwhile.
  bool m_loggingOut = false;
};

}  // namespace vantrel
