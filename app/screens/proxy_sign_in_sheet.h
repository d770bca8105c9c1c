#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace vantrel {

class AppButton;
class Paragraph;
class ProxySignIn;
class TrayService;

// Asks for the proxy's user name and password over whatever screen is shown, while the proxy waits for a login: the
// requests behind the question wait with it, so the screen under it is left as it is and comes back as it was.
//
// It brings the window up when the question comes while it is hidden in the tray. Enter signs in, Escape declines.
// The screen under it (`covered`) takes no keys or clicks meanwhile, and gets the keyboard's focus back as it goes.
class ProxySignInSheet : public QWidget {
  Q_OBJECT

 public:
  ProxySignInSheet(ProxySignIn& proxySignIn, TrayService& tray, QWidget* covered, QWidget* host);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();
  void signIn();
  void renderSignInButton();
  void giveFocusBack();

  ProxySignIn& m_proxySignIn;
  TrayService& m_tray;
  QWidget* m_covered;
  QPointer<QWidget> m_focusBefore;
  QWidget* m_card;
  Paragraph* m_body;
  QLabel* m_refused;
  QLineEdit* m_user;
  QLineEdit* m_password;
  AppButton* m_signIn;
  AppButton* m_cancel;
  // The sheet shows a question (not a login being tried).
  bool m_asking = false;
};

}  // namespace vantrel
