#include "figure_card.h"

#include "screens/widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

FigureCard::FigureCard(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), m_value(new QLabel(this)) {
  setObjectName(name);
  setAttribute(Qt::WA_TranslucentBackground);

  m_value->setObjectName(name + u"Value");
  m_value->setFont(Theme::monoFont(26, QFont::ExtraBold));
  m_value->setAlignment(Qt::AlignCenter);
  Theme::setTextColor(m_value, Theme::kStatusGreen);
  // A figure of any length keeps the two cards equal: it is cut by the card, never widens it.
  m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  m_value->setFixedHeight(QFontMetrics(m_value->font()).height());
  auto* label = new QLabel(caption, this);
  label->setObjectName(name + u"Label");
  label->setFont(Theme::font(12));
  label->setAlignment(Qt::AlignCenter);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Theme::setTextColor(label, Theme::kDimText);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 14, 8, 12);
  column->setSpacing(4);
  column->addWidget(m_value);
  column->addWidget(label);
}

void FigureCard::setValue(const QString& text) {
  if (m_value->text() != text) m_value->setText(text);
}

QString FigureCard::value() const {
  return m_value->text();
}

void FigureCard::paintEvent(QPaintEvent*) {
  Theme::paintPanel(this, Theme::kFaintFill, Theme::kFaintBorder, 12);
}

}  // namespace vantrel
