#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace vantrel {

class AppButton;
class Navigator;
class Paragraph;
class ProxySignIn;
class TrayService;

// Asks for the proxy's user name and password over whatever screen is shown, while the proxy waits for a login: the
// requests behind the question wait with it, so the screen under it is left as it is and comes back as it was.
//
// It brings the window up when the question comes while it is hidden in the tray. Enter signs in, Escape declines.
// The screens under it (`covered`) take no keys or clicks meanwhile; the one on top gets the keyboard's focus back as
// the sheet goes.
class ProxySignInSheet : public QWidget {
  Q_OBJECT

 public:
  ProxySignInSheet(ProxySignIn& proxySignIn, TrayService& tray, Navigator* covered, QWidget* host);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void render();
  void signIn();
  void renderSignInButton();

  ProxySignIn& m_proxySignIn;
  TrayService& m_tray;
  Navigator* m_covered;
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
