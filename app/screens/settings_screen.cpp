#include "settings_screen.h"

#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/navigator.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

SettingsScreen::SettingsScreen(Navigator& navigator) : Screen(navigator), m_back(new AppButton(QString(), this)) {
  setObjectName(QStringLiteral("settingsScreen"));

  m_back->setObjectName(QStringLiteral("settingsBackButton"));
  m_back->setToolTip(QStringLiteral("Back"));
  m_back->setAccessibleName(QStringLiteral("Back"));
  m_back->setIcon(Icons::icon(Icon::ArrowBack, Theme::kText));
  m_back->setIconSize(QSize(22, 22));
  m_back->setFillColor(Qt::transparent);
  m_back->setFixedSize(36, 36);
  m_back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
