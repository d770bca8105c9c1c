#include "account_card.h"

#include "initials_avatar.h"
#include "screens/widgets/accessible_role.h"
#include "screens/widgets/elided_label.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

AccountCard::AccountCard(QWidget* parent)
    : QWidget(parent),
      m_avatar(new InitialsAvatar(kAvatarSide, this)),
      m_name(new ElidedLabel(QString(), this)),
      m_subtitle(new ElidedLabel(QString(), this)),
      m_emailRow(new QWidget(this)),
      m_email(new ElidedLabel(QString(), m_emailRow)) {
  setObjectName(QStringLiteral("accountCard"));
  setAttribute(Qt::WA_TranslucentBackground);

  m_avatar->setObjectName(QStringLiteral("accountAvatar"));
  m_name->setObjectName(QStringLiteral("accountName"));
  m_name->setFont(Theme::font(18, QFont::Bold));
  m_name->setAlignment(Qt::AlignHCenter);
  m_subtitle->setObjectName(QStringLiteral("accountSubtitle"));
  m_subtitle->setFont(Theme::font(13));
  m_subtitle->setAlignment(Qt::AlignHCenter);
  m_subtitle->setColor(Theme::kSecondaryText);

  m_emailRow->setObjectName(QStringLiteral("accountEmailRow"));
  auto* mail = new QLabel(Icons::glyph(Icon::Mail), m_emailRow);
  AccessibleRole::hide(mail);
  mail->setObjectName(QStringLiteral("accountEmailIcon"));
  mail->setFont(Icons::font(16));
  mail->setFixedSize(16, 16);
  mail->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(mail, Theme::kDimText);
  m_email->setObjectName(QStringLiteral("accountEmail"));
  m_email->setFont(Theme::font(13));
  m_email->setColor(Theme::kSecondaryText);
  // The domain says the most about which account this is; a long address loses its middle.
  m_email->setElideMode(Qt::ElideMiddle);
  // As wide as the address, so that the row centres icon and address together; narrower when it must be.
  m_email->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* emailLine = new QHBoxLayout(m_emailRow);
  emailLine->setContentsMargins(0, 0, 0, 0);
  emailLine->setSpacing(6);
  emailLine->addStretch();
  emailLine->addWidget(mail);
  emailLine->addWidget(m_email);
  emailLine->addStretch();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 22, 18, 20);
  column->setSpacing(0);
  column->addWidget(m_avatar, 0, Qt::AlignHCenter);
  column->addSpacing(14);
  column->addWidget(m_name);
  column->addSpacing(4);
  column->addWidget(m_subtitle);
  column->addSpacing(10);
  column->addWidget(m_emailRow);

  setProfile(std::nullopt);
}

void AccountCard::setProfile(const std::optional<UserProfile>& profile) {
  m_avatar->setText(profileInitials(profile));
  m_name->setText(profileDisplayName(profile));
  // Blank text would only leave a gap where a line should be.
  const QString subtitle = profileSubtitle(profile);
  m_subtitle->setText(subtitle);
  m_subtitle->setVisible(!subtitle.trimmed().isEmpty());
  const QString email = profile ? profile->email.value_or(QString()) : QString();
  m_email->setText(email);
  m_emailRow->setVisible(!email.trimmed().isEmpty());
}

void AccountCard::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kFaintFill, Theme::kFaintBorder, 14);
}

}  // namespace vantrel
