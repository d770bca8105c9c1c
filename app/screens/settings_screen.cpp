#include "settings_screen.h"

#include "account/auth_provider.h"
#include "account/profile_shown.h"
#include "account/user_local_storage.h"
#include "account/user_provider.h"
#include "account_card.h"
#include "composition/app_context.h"
#include "core/error_reporting.h"
#include "core/outcome.h"
#include "desktop/login_start.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/switch_row.h"
#include "screens/widgets/theme.h"
#include "tracking/tracker_provider.h"
#include "welcome_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr QColor kLogOutFill{0xED, 0x45, 0x45, 0x14};    // red at 8 %
constexpr QColor kLogOutBorder{0xED, 0x45, 0x45, 0x8C};  // red at 55 %

const QString kTag = QStringLiteral("SettingsScreen");

}  // namespace

SettingsScreen::SettingsScreen(Navigator& navigator)
    : Screen(navigator),
      m_back(ScreenParts::iconButton(Icon::ArrowBack, Theme::kText, QStringLiteral("Back"), 22, 36, this)),
      m_account(new AccountCard(this)),
      m_loginStart(new SwitchRow(QStringLiteral("Start Vantrel when I sign in"),
                                 QStringLiteral("It waits in the tray until you open it"), this)),
      m_loginStartError(new QLabel(this)),
      m_logOut(new AppButton(QStringLiteral("Log out"), this)),
      m_version(new QLabel(this)) {
  setObjectName(QStringLiteral("settingsScreen"));

  m_back->setObjectName(QStringLiteral("settingsBackButton"));
  m_back->setOnTap([this] { goBack(); });
  auto* title = new QLabel(QStringLiteral("Settings"), this);
  title->setObjectName(QStringLiteral("settingsTitle"));
  AccessibleRole::assign(title, QAccessible::Heading);
  title->setFont(Theme::font(17, QFont::Bold));
  Theme::setTextColor(title, Theme::kText);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(10, 16, 20, 0);
  bar->setSpacing(6);
  bar->addWidget(m_back);
  bar->addWidget(title);
  bar->addStretch();

  m_logOut->setObjectName(QStringLiteral("logOutButton"));
  m_logOut->setIcon(Icons::icon(Icon::Logout, Theme::kRed));
  m_logOut->setIconSize(QSize(20, 20));
  m_logOut->setFont(Theme::font(15, QFont::DemiBold));
  m_logOut->setFillColor(kLogOutFill);
  m_logOut->setBorderColor(kLogOutBorder);
  m_logOut->setContentColor(Theme::kRed);
  m_logOut->setFixedHeight(kLogOutHeight);
  m_logOut->setOnTap([this] { logOut(); });
  setEscapeAction([this] { goBack(); });

  m_loginStart->setObjectName(QStringLiteral("loginStartSwitch"));
  connect(m_loginStart, &SwitchRow::switched, this,
          [this](bool on) { startDetached(runLoginStartChange(this, on), kTag); });
  m_loginStartError->setObjectName(QStringLiteral("loginStartError"));
  m_loginStartError->setFont(Theme::font(12));
  m_loginStartError->setWordWrap(true);
  m_loginStartError->hide();
  Theme::setTextColor(m_loginStartError, Theme::kRed);

  m_version->setObjectName(QStringLiteral("settingsVersion"));
  m_version->setFont(Theme::font(12));
  m_version->setAlignment(Qt::AlignCenter);
  // One line's height whether or not the version is known yet, so nothing moves when it arrives.
  m_version->setFixedHeight(QFontMetrics(m_version->font()).height());
  Theme::setTextColor(m_version, Theme::kDimText);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(20, 18, 20, 20);
  body->setSpacing(0);
  body->addWidget(m_account);
  body->addSpacing(14);
  body->addWidget(m_loginStart);
  body->addSpacing(8);
  body->addWidget(m_loginStartError);
  body->addStretch(1);
  body->addWidget(m_logOut);
  body->addSpacing(14);
  body->addWidget(m_version);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(bar);
  column->addLayout(body, 1);

  connect(&context().user, &StateHolder::changed, this, &SettingsScreen::render);
  connect(&context().auth, &StateHolder::changed, this, &SettingsScreen::render);
  render();
  showLoginStart();
}

void SettingsScreen::showLoginStart() {
  m_loginStart->setOn(context().loginStart.isOn());
}

void SettingsScreen::render() {
  m_account->setProfile(profileShown(context().auth, context().user));
  m_version->setText(context().auth.appVersionText().value_or(QString()));
}

void SettingsScreen::goBack() {
  // A log out under way ends on the welcome screen; going home now would leave a signed-out user there.
  if (m_loggingOut) return;
  navigator().back();
}

void SettingsScreen::logOut() {
  if (m_loggingOut) return;
  m_loggingOut = true;
  // The session's end may take a few seconds to reach the service.
  m_logOut->setLoading(true);
  startDetached(runLogOut(this), kTag);
}

QCoro::Task<> SettingsScreen::runLoginStartChange(SettingsScreen* screen, bool on) {
  QPointer<SettingsScreen> self(screen);
  LoginStart& loginStart = screen->context().loginStart;
  // One change at a time: the switch already shows where this one is going.
  screen->m_loginStart->setBusy(true);
  screen->m_loginStartError->hide();
  const Outcome<void> changed = co_await attempt(loginStart.setOn(on));
  if (!self) co_return;
  if (!changed) {
    self->m_loginStartError->setText(changed.error());
    self->m_loginStartError->show();
  }
  // What the desktop will do now, whatever was asked.
  self->showLoginStart();
  self->m_loginStart->setBusy(false);
}

QCoro::Task<> SettingsScreen::runLogOut(SettingsScreen* screen) {
  QPointer<SettingsScreen> self(screen);
  AppContext& context = screen->context();
  TrackerProvider& tracker = context.tracker;
  // The session's stop goes with the token still stored: the sign-out waits for it (bounded), and what the service
  // did not take waits for this user's next sign-in.
  co_await tracker.endForSignOut();
  if (!self) co_return;
  co_await context.userLocalStorage.clearAuthSession();
  if (!self || !self->isCurrent()) co_return;
  self->navigator().clearAndShow<WelcomeScreen>(Transition::FadeIn);
}

}  // namespace vantrel
