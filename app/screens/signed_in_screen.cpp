#include "signed_in_screen.h"

#include "account/auth_provider.h"
#include "assets/asset_paths.h"
#include "composition/app_context.h"
#include "core/timers.h"
#include "permissions_screen.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QVBoxLayout>

namespace vantrel {

SignedInScreen::SignedInScreen(Navigator& navigator) : Screen(navigator), m_greeting(ScreenParts::body({}, this, 15)) {
  setObjectName(QStringLiteral("signedInScreen"));

  auto* picture = new SvgPicture(AssetPaths::success(), QSize(70, 70), this);
  picture->setObjectName(QStringLiteral("signedInPicture"));
  Paragraph* title = ScreenParts::title(QStringLiteral("Signed in!"), this);
  title->setObjectName(QStringLiteral("signedInTitle"));
  m_greeting->setObjectName(QStringLiteral("signedInGreeting"));
  Paragraph* status = ScreenParts::body(QStringLiteral("Setting things up..."), this, 13);
  status->setObjectName(QStringLiteral("signedInStatus"));
  status->setColor(Theme::kDimText);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 0, 24, 0);
  column->setSpacing(0);
  column->addStretch(4);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addSpacing(22);
  column->addWidget(title);
  column->addSpacing(10);
  column->addWidget(m_greeting);
  column->addSpacing(18);
  column->addWidget(status);
  column->addStretch(5);

  connect(&context().auth, &StateHolder::changed, this, &SignedInScreen::render);
  render();
  m_timer = context().timers.singleShot(kShowFor, [this] { moveOn(); });
}

SignedInScreen::~SignedInScreen() = default;

void SignedInScreen::render() {
  // The approval normally names the user; without names the greeting stays general.
  const std::optional<AuthUser> user = context().auth.user();
  QStringList names;
  if (user && user->firstName && !user->firstName->isEmpty()) names << *user->firstName;
  if (user && user->lastName && !user->lastName->isEmpty()) names << *user->lastName;
  m_greeting->setText(names.isEmpty() ? QStringLiteral("Welcome back!")
                                      : QStringLiteral("Welcome back, %1").arg(names.join(u' ')));
}

void SignedInScreen::moveOn() {
  if (!isCurrent()) return;
  navigator().clearAndShow<PermissionsScreen>(Transition::SlideFromRight);
}

}  // namespace vantrel
