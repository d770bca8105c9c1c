#include "permissions_screen.h"

#include "composition/app_context.h"
#include "core/error_reporting.h"
#include "desktop/permission_provider.h"
#include "home_screen.h"
#include "intro_screen.h"
#include "monitoring_info_flag.h"
#include "permission_card.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

PermissionsScreen::PermissionsScreen(Navigator& navigator)
    : Screen(navigator),
      m_continue(new AppButton(QStringLiteral("Continue"), this)),
      m_warning(new QLabel(QStringLiteral("Some features will be limited without required permissions"), this)) {
  setObjectName(QStringLiteral("permissionsScreen"));

  Paragraph* title = ScreenParts::title(QStringLiteral("Allow access"), this);
  title->setObjectName(QStringLiteral("permissionsTitle"));
  Paragraph* intro = ScreenParts::body(QStringLiteral("Vantrel needs a couple of permissions to capture your work. "
                                                      "You can adjust these any time in System Settings."),
                                       this, 13, 1.45);
  intro->setObjectName(QStringLiteral("permissionsIntro"));

  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("permissionCards"));
  auto* cards = new QVBoxLayout(list);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(10);
  PermissionProvider& permissions = context().permissions;
  for (AppPermission permission : allPermissions()) {
    auto* card = new PermissionCard(permission, permissions, list);
    cards->addWidget(card);
    m_cards << card;
  }
  cards->addStretch();
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("permissionsScroll"));
  AccessibleRole::assign(scroll, QAccessible::Grouping);
  scroll->setAccessibleName(QStringLiteral("Permissions"));
  scroll->setWidgetResizable(true);
  // Tab goes from one card's button to the next, the list scrolling to each; the list itself is no stop.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);

  m_continue->setObjectName(QStringLiteral("continueButton"));
  m_continue->setOnTap([this] { continueOnboarding(); });
  setMainButton(m_continue);
  // Made before the cards, it comes after them for Tab, as it does on the screen.
  if (!m_cards.isEmpty()) setTabOrder(m_cards.last()->grantButton(), m_continue);

  m_warning->setObjectName(QStringLiteral("permissionsWarning"));
  m_warning->setFont(Theme::font(12, QFont::Medium));
  m_warning->setAlignment(Qt::AlignCenter);
  m_warning->setWordWrap(true);
  Theme::setTextColor(m_warning, Theme::kWarningText);
  // Its room stays when it goes, so the button does not jump when the last consent arrives.
  QSizePolicy policy = m_warning->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  m_warning->setSizePolicy(policy);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 28, 20, 18);
  column->setSpacing(0);
  column->addWidget(title);
  column->addSpacing(8);
  column->addWidget(intro);
  column->addSpacing(18);
  column->addWidget(scroll, 1);
  column->addSpacing(14);
  column->addWidget(m_continue);
  column->addSpacing(10);
  column->addWidget(m_warning);

  connect(&permissions, &StateHolder::changed, this, &PermissionsScreen::render);
  render();
}

void PermissionsScreen::onFirstFrame() {
  startDetached(context().permissions.load(), QStringLiteral("PermissionsScreen"));
}

void PermissionsScreen::render() {
  for (PermissionCard* card : m_cards) card->render();
  m_warning->setVisible(!context().permissions.allRequiredGranted());
}

void PermissionsScreen::continueOnboarding() {
  if (MonitoringInfoFlag::seen(context().storage)) {
    navigator().clearAndShow<HomeScreen>(Transition::SlideFromRight);
  } else {
    navigator().replaceWith<IntroScreen>(Transition::SlideFromRight);
  }
}

}  // namespace vantrel
