#include "startup_screen.h"

#include "account/auth_provider.h"
#include "account/user_local_storage.h"
#include "account/user_provider.h"
#include "assets/asset_paths.h"
#include "composition/app_context.h"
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
// The first frame has no text (see onFirstFrame), so the title and the version line arrive in places kept for them:
// the title's width in Inter Display Bold at 28 px and the version's line height at 13 px. With another face the
// logo moves by the difference once the title is set.
constexpr QSize kTitleSize(92, kLogoSize);
constexpr int kVersionHeight = 16;

// A place in the layout for a label that is laid out only once the fonts are read; the caller fixes its size.
QWidget* placeFor(QLabel* label, QWidget* parent) {
  auto* place = new QWidget(parent);
  auto* layout = new QVBoxLayout(place);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label, 0, Qt::AlignCenter);
  label->hide();
  return place;
}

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

  Theme::setTextColor(m_title, Theme::kText);
  Theme::setTextColor(m_version, Theme::textColor(TextStyle::Secondary));
  m_version->setAlignment(Qt::AlignCenter);
  Theme::applyTextStyle(m_status, TextStyle::Body);
  m_status->setAlignment(Qt::AlignCenter);
  m_status->setWordWrap(true);

  auto* brand = new QHBoxLayout;
  brand->setSpacing(12);
  brand->addStretch();
  brand->addWidget(m_logo);
  m_titlePlace = placeFor(m_title, this);
  m_titlePlace->setFixedSize(kTitleSize);
  brand->addWidget(m_titlePlace);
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
  QWidget* versionPlace = placeFor(m_version, this);
  versionPlace->setFixedHeight(kVersionHeight);
  column->addWidget(versionPlace);
  column->addSpacing(28);
  column->addWidget(statusArea);
  column->addStretch(6);

  connect(&context().auth, &StateHolder::changed, this, &StartupScreen::render);
  connect(&context().user, &StateHolder::changed, this, &StartupScreen::render);
  render();
}

void StartupScreen::onFirstFrame() {
  // Reading the desktop's font configuration costs a start about as much as all else before the first frame, so
  // that frame is the logo and the progress indicator; the texts follow at once, before anything else is shown.
  Theme::applyFonts();
  m_title->setFont(Theme::font(28, QFont::Bold));
  m_version->setFont(Theme::textFont(TextStyle::Secondary));
  m_titlePlace->setFixedWidth(m_title->sizeHint().width());
  m_title->show();
  m_version->show();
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
