#include "settings_screen.h"

#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/screen_parts.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

SettingsScreen::SettingsScreen(Navigator& navigator)
    : Screen(navigator),
      m_back(ScreenParts::iconButton(Icon::ArrowBack, Theme::kText, QStringLiteral("Back"), 22, 36, this)) {
  setObjectName(QStringLiteral("settingsScreen"));

  m_back->setObjectName(QStringLiteral("settingsBackButton"));
  m_back->setOnTap([this] { this->navigator().back(); });

  auto* title = new QLabel(QStringLiteral("Settings"), this);
  title->setObjectName(QStringLiteral("settingsTitle"));
  title->setFont(Theme::font(17, QFont::Bold));
  Theme::setTextColor(title, Theme::kText);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  bar->addWidget(m_back);
  bar->addWidget(title);
  bar->addStretch();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 16, 20, 20);
  column->addLayout(bar);
  column->addStretch();
}

}  // namespace vantrel
