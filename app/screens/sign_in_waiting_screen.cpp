#include "sign_in_waiting_screen.h"

#include "app_button.h"
#include "app_context.h"
#include "asset_paths.h"
#include "auth_provider.h"
#include "error_reporting.h"
#include "navigator.h"
#include "paragraph.h"
#include "screen_parts.h"
#include "signed_in_screen.h"
#include "svg_picture.h"
#include "theme.h"
#include "waiting_dots.h"
#include "welcome_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace vantrel {

SignInWaitingScreen::SignInWaitingScreen(Navigator& navigator)
    : Screen(navigator),
      m_userCode(new QLabel(this)),
      m_dots(new WaitingDots(this)),
      m_openBrowser(ScreenParts::textButton(QStringLiteral("Open browser again"), Theme::kLightAccent, this)),
      m_cancel(ScreenParts::textButton(QStringLiteral("Cancel"), Theme::kDimText, this)) {
  setObjectName(QStringLiteral("signInWaitingScreen"));

  auto* picture = new SvgPicture(AssetPaths::authConfirmation(), QSize(60, 60), this);
  picture->setObjectName(QStringLiteral("waitingPicture"));
  Paragraph* title = ScreenParts::title(QStringLiteral("Waiting for sign-in..."), this);
  title->setObjectName(QStringLiteral("waitingTitle"));
  Paragraph* body = ScreenParts::body(
      QStringLiteral("We've opened your browser. Sign in to your Vantrel account \u2014 this app will update "
                     "automatically."),
      this);
  body->setObjectName(QStringLiteral("waitingBody"));

  m_userCode->setObjectName(QStringLiteral("userCodeBox"));
  QFont codeFont = Theme::monoFont(20, QFont::Bold);
  codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  m_userCode->setFont(codeFont);
  m_userCode->setAlignment(Qt::AlignCenter);
  m_userCode->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_userCode->setStyleSheet(
      QStringLiteral("QLabel { color: #FFFFFF; background: rgba(255, 255, 255, 13);"
                     " border: 1px solid rgba(255, 255, 255, 26); border-radius: 8px;"
                     " padding: 10px 18px 10px 22px; }"));
  m_dots->setObjectName(QStringLiteral("waitingDots"));

  m_openBrowser->setObjectName(QStringLiteral("openBrowserAgainButton"));
  m_openBrowser->setOnTap([this] { context().auth.openVerificationPage(); });
  m_cancel->setObjectName(QStringLiteral("cancelSignInButton"));
  m_cancel->setOnTap([this] { cancel(); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  column->addStretch(4);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  column->addWidget(title);
  column->addSpacing(10);
  column->addWidget(body);
  column->addSpacing(22);
  column->addWidget(m_userCode, 0, Qt::AlignHCenter);
  column->addSpacing(22);
  column->addWidget(m_dots, 0, Qt::AlignHCenter);
  column->addSpacing(26);
  column->addWidget(m_openBrowser);
  column->addSpacing(4);
  column->addWidget(m_cancel);
  column->addStretch(5);

  connect(&context().auth, &StateHolder::changed, this, &SignInWaitingScreen::render);
  render();
}

void SignInWaitingScreen::render() {
  const std::optional<QString> code = context().auth.userCode();
  m_userCode->setText(code.value_or(QString()));
  m_userCode->setVisible(code.has_value());
}

void SignInWaitingScreen::onFirstFrame() {
  startDetached(waitForApproval(this), QStringLiteral("SignInWaitingScreen"));
}

void SignInWaitingScreen::cancel() {
  context().auth.cancelSignIn();
  if (!navigator().back()) navigator().replace<WelcomeScreen>();
}

QCoro::Task<> SignInWaitingScreen::waitForApproval(SignInWaitingScreen* screen) {
  QPointer<SignInWaitingScreen> self(screen);
  AuthProvider& auth = screen->context().auth;
  bool approved = false;
  std::exception_ptr failure;
  try {
    approved = co_await auth.pollForApproval();
  } catch (...) {
    // Handled as a sign-in that did not complete, then passed on to be logged and reported.
    failure = std::current_exception();
  }
  if (self && self->isCurrent()) {
    if (approved) {
      self->navigator().replace<SignedInScreen>();
    } else {
      self->showMessage(auth.signInError().value_or(QStringLiteral("Sign-in did not complete")));
      if (!self->navigator().back()) self->navigator().replace<WelcomeScreen>();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vantrel
