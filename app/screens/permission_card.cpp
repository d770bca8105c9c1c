#include "permission_card.h"

#include "assets/asset_paths.h"
#include "core/error_reporting.h"
#include "desktop/permission_provider.h"
#include "screens/widgets/app_button.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/paragraph.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr int kRadius = 12;
constexpr QColor kGrantedBorder{0x2B, 0xD1, 0x7E, 0x80};  // success green at 50 %

struct CardText {
  QString picture;
  QString title;
  QString description;
};

CardText textFor(AppPermission permission) {
  switch (permission) {
    case AppPermission::screenCapture:
      return {AssetPaths::screenCapture(), QStringLiteral("Screen Capture"),
              QStringLiteral("Captures screenshots every 10 minutes for your work diary.")};
    case AppPermission::appUsage:
      return {AssetPaths::appUsage(), QStringLiteral("App Usage"),
              QStringLiteral("Tracks which apps are active during your session (via Accessibility).")};
    case AppPermission::browserUrlActivity:
      return {AssetPaths::browserActivity(), QStringLiteral("Browser URL Activity"),
              QStringLiteral("Records URLs visited in Chrome, Safari & Firefox during tracked time.")};
    case AppPermission::notifications:
      return {AssetPaths::notification(), QStringLiteral("Notifications"),
              QStringLiteral("Alerts for timer start/stop, screenshots, and timesheet reminders.")};
  }
  return {};
}

}  // namespace

QString PermissionCard::nameOf(AppPermission permission) {
  return textForm(permission).section(u'.', 1);
}

PermissionCard::PermissionCard(AppPermission permission, PermissionProvider& provider, QWidget* parent)
    : QWidget(parent),
      m_permission(permission),
      m_provider(provider),
      m_grant(new AppButton(QStringLiteral("Grant"), this)),
      m_check(new QLabel(Icons::glyph(Icon::CheckCircle), this)) {
  const QString name = nameOf(permission);
  setObjectName(name + u"Card");
  setAttribute(Qt::WA_TranslucentBackground);
  const CardText text = textFor(permission);

  auto* picture = new SvgPicture(text.picture, QSize(30, 30), this);
  picture->setObjectName(name + u"Picture");
  auto* title = new QLabel(text.title, this);
  title->setObjectName(name + u"Title");
  title->setFont(Theme::font(14, QFont::DemiBold));
  Theme::setTextColor(title, Theme::kText);
  auto* description = new Paragraph(text.description, this);
  description->setObjectName(name + u"Description");
  description->setFont(Theme::font(12));
  description->setColor(Theme::kSecondaryText);
  description->setLineHeight(1.4);
  description->setAlignment(Qt::AlignLeft);

  const bool required = requiredPermissions().contains(permission);
  auto* badge = new QLabel(required ? QStringLiteral("REQUIRED") : QStringLiteral("OPTIONAL"), this);
  badge->setObjectName(name + u"Badge");
  QFont badgeFont = Theme::font(10, QFont::Bold);
  badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  badge->setFont(badgeFont);
  Theme::setTextColor(badge, required ? Theme::kWarningText : Theme::kDimText);

  m_grant->setObjectName(name + u"GrantButton");
  m_grant->setFont(Theme::font(12, QFont::DemiBold));
  m_grant->setFixedSize(64, 30);
  m_grant->setCornerRadius(6);
  m_grant->setSpinnerSize(12);
  // Every card's button reads "Grant": a screen reader names which permission it grants.
  m_grant->setAccessibleName(u"Grant " % text.title);
  m_grant->setOnTap([this] { startDetached(m_provider.request(m_permission), QStringLiteral("PermissionCard")); });

  m_check->setObjectName(name + u"GrantedMark");
  m_check->setFont(Icons::font(20));
  m_check->setFixedSize(20, 20);
  m_check->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(m_check, Theme::kStatusGreen);
  m_check->setAccessibleName(text.title % u" granted");

  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addWidget(title);
  texts->addWidget(description);
  texts->addSpacing(2);
  texts->addWidget(badge);

  // The button and the check mark share one slot the button's size. A slot that shrank to the mark would widen
  // the text beside it, rewrap the description and make the card shorter: the cards below would move under the
  // pointer just as the user grants the next one.
  auto* end = new QWidget(this);
  end->setObjectName(name + u"End");
  end->setFixedSize(m_grant->size());
  auto* slot = new QGridLayout(end);
  slot->setContentsMargins(0, 0, 0, 0);
  slot->addWidget(m_grant, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
  slot->addWidget(m_check, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(12);
  row->addWidget(picture, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  row->addWidget(end, 0, Qt::AlignVCenter);

  render();
}

void PermissionCard::render() {
  const bool granted = m_provider.isGranted(m_permission);
  m_grant->setVisible(!granted);
  m_check->setVisible(granted);
  m_grant->setLoading(m_provider.isRequesting(m_permission));
  update();
}

QColor PermissionCard::borderColor() const {
  return m_provider.isGranted(m_permission) ? kGrantedBorder : Theme::kFaintBorder;
}

void PermissionCard::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kFaintFill, borderColor(), kRadius);
}

}  // namespace vantrel
