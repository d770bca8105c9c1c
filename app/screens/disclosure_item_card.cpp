#include "disclosure_item_card.h"

#include "screens/widgets/paragraph.h"
#include "screens/widgets/svg_picture.h"
#include "screens/widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr QColor kActiveBadge{0x2B, 0xD1, 0x7E};
constexpr QColor kLimitedBadge{0xE8, 0x9E, 0x48};
// The badge's fill is its colour at 14 %.
constexpr int kBadgeFillAlpha = 0x24;

// What the item says instead where this desktop does not let the app record it all.
QString limitedDescription(const RecordingLimits::Limit& limit) {
  using What = RecordingLimits::What;
  switch (limit.what) {
    case What::Screenshots:
      return limit.off ? QStringLiteral("Not taken: this desktop doesn't let Vantrel capture the screen")
                       : QStringLiteral("Taken every 10 mins, of the screens this desktop lets Vantrel see");
    case What::Activity:
      return limit.off ? QStringLiteral("Not measured: this desktop tells Vantrel nothing of your input")
                       : QStringLiteral("Active time only \u2014 this desktop doesn't let apps count keys or clicks");
    case What::ActiveApp:
      return QStringLiteral("Not recorded: this desktop doesn't tell apps which window is in front");
  }
  return limit.notice;
}

}  // namespace

DisclosureItemCard::DisclosureItemCard(DisclosureItem item, int number, QWidget* parent)
    : QWidget(parent),
      m_item(std::move(item)),
      m_description(new Paragraph(m_item.description, this)),
      m_badge(new QLabel(QStringLiteral("ACTIVE"), this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setObjectName(QStringLiteral("disclosureItem%1").arg(number));
  auto* picture = new SvgPicture(m_item.picture, QSize(44, 44), this);
  auto* title = new QLabel(m_item.title, this);
  title->setObjectName(QStringLiteral("disclosureItemTitle%1").arg(number));
  title->setFont(Theme::font(14, QFont::DemiBold));
  Theme::setTextColor(title, Theme::kText);
  m_description->setObjectName(QStringLiteral("disclosureItemText%1").arg(number));
  m_description->setFont(Theme::font(12));
  m_description->setColor(Theme::kSecondaryText);
  m_description->setLineHeight(1.4);
  m_description->setAlignment(Qt::AlignLeft);
  m_badge->setObjectName(QStringLiteral("disclosureItemBadge%1").arg(number));
  QFont badgeFont = Theme::font(10, QFont::Bold);
  badgeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
  m_badge->setFont(badgeFont);
  paintBadge(kActiveBadge);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(title);
  texts->addWidget(m_description);
  texts->addSpacing(4);
  texts->addWidget(m_badge, 0, Qt::AlignLeft);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(14);
  row->addWidget(picture, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
}

void DisclosureItemCard::showLimits(const RecordingLimits& limits) {
  const RecordingLimits::Limit* limit = m_item.recording ? limits.find(*m_item.recording) : nullptr;
  m_description->setText(limit ? limitedDescription(*limit) : m_item.description);
  m_badge->setText(!limit ? QStringLiteral("ACTIVE") : limit->off ? QStringLiteral("OFF") : QStringLiteral("LIMITED"));
  paintBadge(limit ? kLimitedBadge : kActiveBadge);
}

void DisclosureItemCard::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kFaintFill, Theme::kFaintBorder, 12);
}

void DisclosureItemCard::paintBadge(QColor colour) {
  m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, %5);"
                                        " border-radius: 4px; padding: 2px 6px; }")
                             .arg(colour.name())
                             .arg(colour.red())
                             .arg(colour.green())
                             .arg(colour.blue())
                             .arg(kBadgeFillAlpha));
}

}  // namespace vantrel
