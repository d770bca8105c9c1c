#include "sync_progress_card.h"

#include "screens/widgets/accessible_role.h"
#include "screens/widgets/elided_label.h"
#include "screens/widgets/icons.h"
#include "screens/widgets/theme.h"
#include "screens/widgets/thin_progress_bar.h"
#include "tracking/sync_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {
namespace {

constexpr QColor kFill{0x61, 0x33, 0xD1, 0x1F};    // accent at 12 %
constexpr QColor kBorder{0x61, 0x33, 0xD1, 0x59};  // accent at 35 %

}  // namespace

SyncProgressCard::SyncProgressCard(QWidget* parent)
    : QWidget(parent),
      m_title(new QLabel(SyncProgress::title(), this)),
      m_detail(new ElidedLabel(QString(), this)),
      m_bar(new ThinProgressBar(this)) {
  setObjectName(QStringLiteral("syncProgressCard"));
  setAttribute(Qt::WA_TranslucentBackground);

  auto* icon = new QLabel(Icons::glyph(Icon::CloudUpload), this);
  AccessibleRole::hide(icon);
  icon->setObjectName(QStringLiteral("syncProgressIcon"));
  icon->setFont(Icons::font(22));
  icon->setFixedSize(22, 22);
  icon->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(icon, Theme::kLightAccent);

  m_title->setObjectName(QStringLiteral("syncProgressTitle"));
  m_title->setFont(Theme::font(14, QFont::DemiBold));
  Theme::setTextColor(m_title, Theme::kText);
  m_detail->setObjectName(QStringLiteral("syncProgressDetail"));
  m_detail->setFont(Theme::font(12));
  m_detail->setColor(Theme::kSecondaryText);
  m_bar->setObjectName(QStringLiteral("syncProgressBar"));
  m_bar->setColor(Theme::kLightAccent);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  texts->addWidget(m_title);
  texts->addWidget(m_detail);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(icon, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 14);
  column->setSpacing(12);
  column->addLayout(row);
  column->addWidget(m_bar);
}

void SyncProgressCard::render(const SyncProgress& progress) {
  m_detail->setText(progress.detail());
  m_bar->setFraction(progress.fraction());
}

QString SyncProgressCard::title() const {
  return m_title->text();
}

QString SyncProgressCard::detail() const {
  return m_detail->text();
}

void SyncProgressCard::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, kFill, kBorder, 12);
}

}  // namespace vantrel
