#include "paragraph.h"

#include "screens/widgets/accessible_role.h"
#include "theme.h"

#include <QEvent>
#include <QPainter>
#include <QTextOption>

#include <cmath>

namespace vantrel {
namespace {

// Wider than any screen's column: the width a paragraph asks for before a layout narrows it.
constexpr int kPreferredWidth = 320;

}  // namespace

Paragraph::Paragraph(const QString& text, QWidget* parent) : QWidget(parent), m_color(Theme::kText) {
  AccessibleRole::assign(this, QAccessible::StaticText);
  setAttribute(Qt::WA_TranslucentBackground);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setText(text);
}

void Paragraph::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  // Screen readers get the words a QLabel would have given them.
  setAccessibleName(text);
  updateGeometry();
  update();
}

void Paragraph::setColor(const QColor& color) {
  m_color = color;
  update();
}

void Paragraph::setLineHeight(qreal factor) {
  m_lineHeight = factor;
  updateGeometry();
  update();
}

void Paragraph::setAlignment(Qt::Alignment alignment) {
  m_alignment = alignment;
  update();
}

void Paragraph::setHighlight(int start, int length, const QColor& color) {
  m_highlightStart = start;
  m_highlightLength = length;
  m_highlightColor = color;
  update();
}

QColor Paragraph::colorAt(int position) const {
  const bool highlighted = position >= m_highlightStart && position < m_highlightStart + m_highlightLength;
  return highlighted ? m_highlightColor : m_color;
}

qreal Paragraph::lineBox() const {
  const QFontMetricsF metrics(font());
  if (m_lineHeight <= 0) return metrics.lineSpacing();
  const qreal size = font().pixelSize() > 0 ? font().pixelSize() : metrics.height();
  return std::max(size * m_lineHeight, metrics.height());
}

qreal Paragraph::layoutFor(QTextLayout& layout, qreal width) const {
  QString text = m_text;
  text.replace(u'\n', QChar::LineSeparator);
  layout.setText(text);
  layout.setFont(font());
  QTextOption option(m_alignment);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);

  const qreal box = lineBox();
  const QFontMetricsF metrics(font());
  // The glyphs sit in the middle of each line box, as CSS places them.
  const qreal lead = (box - metrics.height()) / 2;
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y + lead));
    y += box;
  }
  layout.endLayout();
  return y;
}

int Paragraph::heightForWidth(int width) const {
  if (m_text.isEmpty()) return 0;
  QTextLayout layout;
  return int(std::ceil(layoutFor(layout, width)));
}

QSize Paragraph::sizeHint() const {
  const QFontMetrics metrics(font());
  int natural = 0;
  for (const QString& line : m_text.split(u'\n')) natural = std::max(natural, metrics.horizontalAdvance(line) + 1);
  const int width = std::min(natural, kPreferredWidth);
  return {width, heightForWidth(width)};
}

QSize Paragraph::minimumSizeHint() const {
  return {0, heightForWidth(kPreferredWidth)};
}

void Paragraph::paintEvent(QPaintEvent*) {
  if (m_text.isEmpty()) return;
  QTextLayout layout;
  const qreal height = layoutFor(layout, width());
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(m_color);
  QList<QTextLayout::FormatRange> formats;
  if (m_highlightLength > 0) {
    QTextLayout::FormatRange range;
    range.start = m_highlightStart;
    range.length = m_highlightLength;
    range.format.setForeground(m_highlightColor);
    formats << range;
  }
  // Centred vertically when the layout gave more room than the lines need.
  const qreal top = m_alignment & Qt::AlignVCenter ? std::max<qreal>(0, (this->height() - height) / 2) : 0;
  layout.draw(&painter, QPointF(0, top), formats);
}

void Paragraph::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    updateGeometry();
    update();
  }
}

}  // namespace vantrel
