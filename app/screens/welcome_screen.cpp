#include "welcome_screen.h"

#include "account/auth_provider.h"
#include "assets/asset_paths.h"
#include "composition/app_context.h"
#include "core/error_reporting.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"
#include "sign_in_waiting_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {
namespace {}  // namespace

WelcomeScreen::WelcomeScreen(Navigator& navigator)
    : Screen(navigator),
      m_signIn(new AppButton(QStringLiteral("Sign in to your account"), this)),
      m_sso(ScreenParts::secondaryButton(QStringLiteral(" Continue with SSO "), this)) {
  setObjectName(QStringLiteral("welcomeScreen"));

  auto* logo = new SvgPicture(AssetPaths::logo(), QSize(50, 50), this);
  logo->setObjectName(QStringLiteral("welcomeLogo"));
  Paragraph* title = ScreenParts::title(QStringLiteral("Welcome to Vantrel"), this, 24);
  title->setObjectName(QStringLiteral("welcomeTitle"));
  Paragraph* subtitle = ScreenParts::body(
      QStringLiteral("Honest time tracking for modern teams.\nSign in to start your first session."), this);
  subtitle->setObjectName(QStringLiteral("welcomeSubtitle"));

  m_signIn->setObjectName(QStringLiteral("signInButton"));
  m_signIn->setIcon(Icons::icon(Icon::Login, Theme::kText));
  m_signIn->setSpinnerSize(16);
  m_signIn->setOnTap([this] { startDetached(signIn(this), QStringLiteral("WelcomeScreen")); });
  setMainButton(m_signIn);

  m_sso->setObjectName(QStringLiteral("ssoButton"));
  m_sso->setAccessibleName(QStringLiteral("Continue with SSO"));
  m_sso->setOnTap([] {});

  auto* orLabel = new QLabel(QStringLiteral("OR"), this);
  orLabel->setObjectName(QStringLiteral("welcomeOr"));
  orLabel->setFont(Theme::font(12, QFont::Medium));
  Theme::setTextColor(orLabel, Theme::kDimText);
  auto* divider = new QHBoxLayout;
  divider->setSpacing(12);
  divider->addWidget(ScreenParts::divider(this), 1, Qt::AlignVCenter);
  divider->addWidget(orLabel);
  divider->addWidget(ScreenParts::divider(this), 1, Qt::AlignVCenter);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 0, 20, 0);
  column->setSpacing(0);
  column->addStretch(4);
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(22);
  column->addWidget(title);
  column->addSpacing(10);
  column->addWidget(subtitle);
  column->addSpacing(34);
  column->addWidget(m_signIn);
  column->addSpacing(18);
  column->addLayout(divider);
  column->addSpacing(18);
  column->addWidget(m_sso);
  column->addStretch(5);

  connect(&context().auth, &StateHolder::changed, this, &WelcomeScreen::render);
  render();
}

void WelcomeScreen::render() {
  const bool loading = context().auth.isLoading();
  m_signIn->setLoading(loading);
  m_signIn->setEnabled(!loading);
}

QCoro::Task<> WelcomeScreen::signIn(WelcomeScreen* screen) {
  QPointer<WelcomeScreen> self(screen);
  AuthProvider& auth = screen->context().auth;
  const bool started = co_await auth.initSignIn();
  if (!self || !self->isCurrent()) co_return;
  if (started) {
    self->navigator().push<SignInWaitingScreen>();
    co_return;
  }
  self->showMessage(auth.signInError().value_or(QStringLiteral("Could not start sign-in")));
}

}  // namespace vantrel
