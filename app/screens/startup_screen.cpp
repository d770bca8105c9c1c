#include "startup_screen.h"

#include "account/auth_provider.h"
#include "account/user_local_storage.h"
#include "account/user_provider.h"
#include "app_context.h"
#include "assets/asset_paths.h"
#include "core/error_reporting.h"
#include "desktop/permission_provider.h"
#include "home_screen.h"
#include "permissions_screen.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/spinner.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"
#include "tracking/connectivity_service.h"
#include "welcome_screen.h"

#include <QPointer>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kLogoSize = 40;
// The status area keeps one height whatever it shows, so the lines above it never move.
constexpr int kStatusHeight = 56;

}  // namespace

StartupScreen::StartupScreen(Navigator& navigator)
    : Screen(navigator),
      m_logo(new SvgPicture(AssetPaths::logo(), QSize(kLogoSize, kLogoSize), this)),
      m_title(new QLabel(QStringLiteral("Vantrel"), this)),
      m_version(new QLabel(this)),
      m_status(new QLabel(this)),
      m_spinner(new Spinner(22, this)) {
  setObjectName(QStringLiteral("startupScreen"));
  m_logo->setObjectName(QStringLiteral("startupLogo"));
  m_title->setObjectName(QStringLiteral("startupTitle"));
  m_version->setObjectName(QStringLiteral("startupVersion"));
  m_status->setObjectName(QStringLiteral("startupStatusText"));
  m_spinner->setObjectName(QStringLiteral("startupSpinner"));

  m_title->setFont(Theme::font(28, QFont::Bold));
  Theme::setTextColor(m_title, Theme::kText);
  Theme::applyTextStyle(m_version, TextStyle::Secondary);
  m_version->setAlignment(Qt::AlignCenter);
  m_version->setMinimumHeight(m_version->fontMetrics().height());
  Theme::applyTextStyle(m_status, TextStyle::Body);
  m_status->setAlignment(Qt::AlignCenter);
  m_status->setWordWrap(true);

  auto* brand = new QHBoxLayout;
  brand->setSpacing(12);
  brand->addStretch();
  brand->addWidget(m_logo);
  brand->addWidget(m_title);
  brand->addStretch();

  auto* statusArea = new QWidget(this);
  statusArea->setFixedHeight(kStatusHeight);
  auto* statusLayout = new QVBoxLayout(statusArea);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  statusLayout->addWidget(m_status);
  statusLayout->addWidget(m_spinner, 0, Qt::AlignHCenter | Qt::AlignVCenter);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  column->addStretch(5);
  column->addLayout(brand);
  column->addSpacing(10);
  column->addWidget(m_version);
  column->addSpacing(28);
  column->addWidget(statusArea);
  column->addStretch(6);

  connect(&context().auth, &StateHolder::changed, this, &StartupScreen::render);
  connect(&context().user, &StateHolder::changed, this, &StartupScreen::render);
  render();
}

void StartupScreen::onFirstFrame() {
  context().auth.loadAppVersion();
  startDetached(decide(this), QStringLiteral("StartupScreen"));
}

QCoro::Task<> StartupScreen::decide(StartupScreen* screen) {
  QPointer<StartupScreen> self(screen);
  AppContext& context = screen->context();
  if (!context.userLocalStorage.hasAccessToken()) {
    screen->navigator().replace<WelcomeScreen>();
    co_return;
  }
  // The stored sign-in cannot be opened this run, yet a later run may: it is kept, and the user decides.
  const bool keyReached = co_await context.userLocalStorage.reachTokenKey();
  if (!self || !self->isCurrent()) co_return;
  if (!keyReached) {
    self->showMessage(QStringLiteral(
        "The keychain did not answer, so your saved sign-in could not be opened. Sign in again, or restart Vantrel "
        "once the keychain is unlocked."));
    self->navigator().replace<WelcomeScreen>();
    co_return;
  }

  const bool online = co_await context.connectivity.isOnline();
  if (!self || !self->isCurrent()) co_return;
  if (online) {
    const bool loaded = co_await context.user.fetchUserProfile();
    if (!self || !self->isCurrent()) co_return;
    // Only the service refusing the stored sign-in forgets it. A service that is down or failing leaves it in
    // place: the start goes on as an offline start does, so the user keeps working.
    if (!loaded && context.user.signInRefused()) {
      co_await context.userLocalStorage.clearAuthSession();
      if (!self || !self->isCurrent()) co_return;
      self->showMessage(QStringLiteral("Your sign-in has expired. Please sign in again."));
      self->navigator().replace<WelcomeScreen>();
      co_return;
    }
  }

  co_await context.permissions.load();
  if (!self || !self->isCurrent()) co_return;
  if (context.permissions.allRequiredGranted()) {
    self->navigator().replace<HomeScreen>();
  } else {
    self->navigator().replace<PermissionsScreen>();
  }
}

void StartupScreen::render() {
  m_version->setText(context().auth.appVersionText().value_or(QString()));

  const UserProvider& user = context().user;
  switch (user.state()) {
    case ViewState::Error:
      m_status->setText(user.errorMessage());
      Theme::setTextColor(m_status, Theme::kRed);
      break;
    case ViewState::NoDataAvailable:
      m_status->setText(QStringLiteral("No profile found"));
      Theme::setTextColor(m_status, Theme::kSecondaryText);
      break;
    case ViewState::Idle:
    case ViewState::Busy:
    case ViewState::DataFetched:
      m_status->clear();
      break;
  }
  const bool showsText = user.state() == ViewState::Error || user.state() == ViewState::NoDataAvailable;
  m_status->setVisible(showsText);
  m_spinner->setVisible(!showsText);
}

}  // namespace vantrel
