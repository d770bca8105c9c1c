#include "elided_label.h"

#include "screens/widgets/accessible_role.h"
#include "theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace vantrel {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), m_color(Theme::kText) {
  AccessibleRole::assign(this, QAccessible::StaticText);
  setAttribute(Qt::WA_TranslucentBackground);
  // Any width will do; the height is one line of the font.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  setText(text);
}

void ElidedLabel::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleName(text);
  // Only a layout that sizes the label by its text (Preferred width) is touched by this.
  if (sizePolicy().horizontalPolicy() != QSizePolicy::Ignored) updateGeometry();
  update();
}

QString ElidedLabel::shownText() const {
  return QFontMetrics(font()).elidedText(m_text, m_elideMode, width());
}

void ElidedLabel::setColor(const QColor& color) {
  if (color == m_color) return;
  m_color = color;
  update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  m_alignment = alignment & Qt::AlignHorizontal_Mask;
  update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode) {
  m_elideMode = mode;
  update();
}

QSize ElidedLabel::sizeHint() const {
  // Rounded up: a width rounded down by a fraction of a pixel would cut a text that was meant to fit.
  const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text)));
  return {width, QFontMetrics(font()).height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QFontMetrics(font()).height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  painter.setPen(m_color);
  painter.drawText(rect(), int(m_alignment | Qt::AlignVCenter), shownText());
}

void ElidedLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) updateGeometry();
}

}  // namespace vantrel
