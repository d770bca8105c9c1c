#include "home_screen.h"

#include "asset_paths.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

HomeScreen::HomeScreen(Navigator& navigator) : Screen(navigator), m_settings(new AppButton(QString(), this)) {
  setObjectName(QStringLiteral("homeScreen"));

  auto* logo = new SvgPicture(AssetPaths::logo(), QSize(26, 26), this);
  logo->setObjectName(QStringLiteral("homeLogo"));
  auto* title = new QLabel(QStringLiteral("Vantrel"), this);
  title->setObjectName(QStringLiteral("homeTitle"));
  title->setFont(Theme::font(17, QFont::Bold));
  Theme::setTextColor(title, Theme::kText);

  m_settings->setObjectName(QStringLiteral("homeSettingsButton"));
  m_settings->setToolTip(QStringLiteral("Settings"));
  m_settings->setIcon(Icons::icon(Icon::Settings, Theme::kSecondaryText));
  m_settings->setIconSize(QSize(22, 22));
  m_settings->setFillColor(Qt::transparent);
  m_settings->setFixedSize(36, 36);
  m_settings->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The settings screen arrives with the tracker; until then the icon is there and takes the tap.
  m_settings->setOnTap([] {});

  auto* bar = new QHBoxLayout;
  bar->setSpacing(10);
  bar->addWidget(logo);
  bar->addWidget(title);
  bar->addStretch();
  bar->addWidget(m_settings);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 16, 14, 20);
  column->addLayout(bar);
  column->addStretch();
}

}  // namespace vantrel
