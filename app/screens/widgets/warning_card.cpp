#include "warning_card.h"

#include "accessible_role.h"
#include "icons.h"
#include "paragraph.h"
#include "theme.h"

#include <QLabel>

namespace vantrel {
namespace {

constexpr QColor kFill{0xF5, 0x9E, 0x31, 0x14};    // amber at 8 %
constexpr QColor kBorder{0xF5, 0x9E, 0x31, 0x66};  // amber at 40 %

}  // namespace

WarningCard::WarningCard(const QString& name, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent),
      m_heading(new QLabel(title, this)),
      m_body(new Paragraph(text, this)),
      m_titleRow(new QHBoxLayout),
      m_column(new QVBoxLayout(this)) {
  setObjectName(name);
  setAttribute(Qt::WA_TranslucentBackground);

  auto* icon = new QLabel(Icons::glyph(Icon::Info), this);
  AccessibleRole::hide(icon);
  icon->setObjectName(name + u"Icon");
  icon->setFont(Icons::font(20));
  icon->setFixedSize(20, 20);
  icon->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(icon, Theme::kAmber);

  m_heading->setObjectName(name + u"Title");
  m_heading->setFont(Theme::font(14, QFont::DemiBold));
  m_heading->setWordWrap(true);
  Theme::setTextColor(m_heading, Theme::kText);
  m_body->setObjectName(name + u"Text");
  m_body->setFont(Theme::font(12));
  m_body->setColor(Theme::kSecondaryText);
  m_body->setLineHeight(1.4);
  m_body->setAlignment(Qt::AlignLeft);

  m_titleRow->setSpacing(8);
  m_titleRow->addWidget(m_heading, 1);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  texts->addLayout(m_titleRow);
  texts->addWidget(m_body);
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  m_column->setContentsMargins(14, 12, 14, 12);
  m_column->setSpacing(12);
  m_column->addLayout(row);
}

void WarningCard::setTitle(const QString& title) {
  if (title != m_heading->text()) m_heading->setText(title);
}

void WarningCard::setText(const QString& text) {
  // A card of a title alone takes no room for an empty text.
  m_body->setVisible(!text.isEmpty());
  if (text != m_body->text()) m_body->setText(text);
}

void WarningCard::addToTitleRow(QWidget* widget) {
  m_titleRow->addWidget(widget, 0, Qt::AlignTop);
}

void WarningCard::addBelow(QLayout* layout) {
  m_column->addLayout(layout);
}

void WarningCard::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, kFill, kBorder, 12);
}

}  // namespace vantrel
