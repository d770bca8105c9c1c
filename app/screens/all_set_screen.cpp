#include "all_set_screen.h"

#include "account/auth_provider.h"
#include "account/first_name.h"
#include "account/user_provider.h"
#include "assets/asset_paths.h"
#include "composition/app_context.h"
#include "home_screen.h"
#include "intro_screen.h"
#include "monitoring_disclosure_screen.h"
#include "monitoring_info_flag.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QVBoxLayout>

namespace vantrel {

AllSetScreen::AllSetScreen(Navigator& navigator)
    : Screen(navigator),
      m_headline(ScreenParts::title({}, this, 24, 1.3)),
      m_start(new AppButton(QStringLiteral("Start tracking"), this)),
      m_lookAround(ScreenParts::secondaryButton(QStringLiteral("Take another look around"), this)) {
  setObjectName(QStringLiteral("allSetScreen"));

  auto* picture = new SvgPicture(AssetPaths::successPurple(), QSize(80, 80), this);
  picture->setObjectName(QStringLiteral("allSetPicture"));
  m_headline->setObjectName(QStringLiteral("allSetHeadline"));
  Paragraph* body = ScreenParts::body(
      QStringLiteral("Choose a project and hit Start Timer to\nbegin tracking your first session."), this, 14, 1.5);
  body->setObjectName(QStringLiteral("allSetBody"));

  m_start->setObjectName(QStringLiteral("startTrackingButton"));
  m_start->setIcon(Icons::icon(Icon::Play, Theme::kText));
  m_start->setOnTap([this] { startTracking(); });
  setMainButton(m_start);
  m_lookAround->setObjectName(QStringLiteral("lookAroundButton"));
  m_lookAround->setOnTap([this] { this->navigator().replaceWith<IntroScreen>(Transition::SlideFromLeft); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 0, 20, 0);
  column->setSpacing(0);
  column->addStretch(4);
  column->addWidget(picture, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  column->addWidget(m_headline);
  column->addSpacing(12);
  column->addWidget(body);
  column->addSpacing(34);
  column->addWidget(m_start);
  column->addSpacing(12);
  column->addWidget(m_lookAround);
  column->addStretch(5);

  connect(&context().auth, &StateHolder::changed, this, &AllSetScreen::render);
  connect(&context().user, &StateHolder::changed, this, &AllSetScreen::render);
  render();
}

void AllSetScreen::render() {
  const QString name = firstNameOf(context().auth, context().user).value_or(QString());
  if (name.isEmpty()) {
    m_headline->setText(QStringLiteral("You're all set!"));
    m_headline->setHighlight(0, 0, Theme::kAccent);
    return;
  }
  const QString lead = QStringLiteral("You're all set, ");
  m_headline->setText(lead + name + u'!');
  m_headline->setHighlight(int(lead.size()), int(name.size()), Theme::kAccent);
}

void AllSetScreen::startTracking() {
  if (MonitoringInfoFlag::seen(context().storage)) {
    navigator().clearAndShow<HomeScreen>(Transition::SlideFromRight);
  } else {
    navigator().replaceWith<MonitoringDisclosureScreen>(Transition::SlideFromRight);
  }
}

}  // namespace vantrel
